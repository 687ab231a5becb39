// The roster against rows written out here by hand from the game's description of its cast (not
// copied from the table in Roster.cpp), the orders the result and login windows read from it, and
// the start-up check of the names the game itself uses.
#include "game/Roster.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rinkulo;

namespace {

// Maps a null pointer to "", so a row that says "" matches a character whose cue or tooltip is
// unset. It also turns the comparison into one of contents, where two const char pointers would be
// compared by address.
std::string text(const char* value)
{
    return value ? value : "";
}

// An unset reference gives "" before controlName is reached, which lets the rows write "" for a
// missing picture.
std::string name(const PictureRef& ref)
{
    return ref ? controlName(ref).toStdString() : "";
}

// The rows fill this by position, so a field moved or added here has to be moved or added in each
// row below as well.
struct Row {
    const char* entry;
    const char* caption;
    const char* opponent;
    const char* player;  // "" for none
    const char* login;   // "" for none
    const char* tooltip;
    double width, height;
    bool stretched;
    int skill;
    const char* opponentCue;  // "" for none
    const char* loginCue;     // "" for none
    Spot gameOpponent, winOpponent, looseOpponent;
    Spot gamePlayer, loginHome;  // {0, 0} for none
};

// clang-format off
const Row rows[] = {
    {"Grandpa",   "Obrin's Grandpa", "Grandpa",     "",          "",          "Obrin's Grandpa", 480, 450, false, 20,  "sounds\\grandpa.wav",   "",                    {4200, 10080},  {4080, 6120},  {4200, 7200}, {0, 0},     {0, 0}},
    {"Lumeno",    "Lumeno",          "Lumeno",      "Lumeno2",   "Lumeno2",   "Lumeno",          465, 480, true,  100, "sounds\\lumeno.wav",    "sounds\\Lumeno.wav",  {7200, 10080},  {7080, 6120},  {7200, 7200}, {7200, 9480}, {2640, 2160}},
    {"Mr Blomp",  "Mr Blomp",        "MrBlomp(0)",  "MrBlomp(1)", "MrBlomp(0)", "Mr Blomp",      465, 465, true,  45,  "sounds\\Mr Blomp.wav",  "sounds\\Mr Blomp.wav", {12360, 10080}, {12240, 6120}, {120, 7680},  {4200, 9480}, {3120, 1560}},
    {"Mr Tuvold", "Mr Tuvold",       "mrtuvold(0)", "",          "",          "",                480, 465, false, 55,  "sounds\\Mr Tuvold.wav", "",                    {11760, 10080}, {11640, 6120}, {11760, 7200}, {0, 0},    {0, 0}},
    {"Mullo",     "Mullo",           "Mullo(4)",    "Mullo(0)",  "Mullo(4)",  "Mullo",           480, 480, false, 50,  "sounds\\mullo.wav",     "sounds\\Mullo.wav",   {480, 10080},   {360, 6120},   {480, 7200},  {480, 9480},  {360, 1560}},
    {"Tubric as Zolgar", "Tubric as Zolgar", "TZolgar(3)", "TZolgar(0)", "TZolgar(3)", "Tubric as Zolgar", 480, 480, false, 75, "", "sounds\\TZolgar.wav", {5760, 10080}, {5640, 6120}, {5760, 7200}, {5760, 9480}, {1680, 2160}},
    {"Zub",       "Zub",             "Zub(0)",      "Zub(5)",    "Baby(5)",   "Zub",             480, 480, false, 5,   "sounds\\Zub.wav",       "sounds\\Zub.wav",     {1440, 10080},  {1320, 6120},  {1440, 7200}, {1440, 9480}, {2280, 1560}},
};
// clang-format on

TEST(Roster, RowsHoldTheCastAsDescribed)
{
    // The whole cast is counted although only seven rows are written out. A new character changes
    // this number and the opponents' list further down, which has the same 27 names.
    EXPECT_EQ(roster().size(), 27u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        const Character* who = characterByEntry(row.entry);
        // Fatal, because the lines below go through the pointer. It ends the whole test, so the
        // rows after a missing entry are not compared.
        ASSERT_NE(who, nullptr);
        EXPECT_EQ(text(who->opponentCaption()), row.caption);
        EXPECT_EQ(name(who->opponent), row.opponent);
        EXPECT_EQ(name(who->player), row.player);
        EXPECT_EQ(name(who->login), row.login);
        EXPECT_EQ(text(who->tooltip), row.tooltip);
        EXPECT_EQ(who->width, row.width);
        EXPECT_EQ(who->height, row.height);
        EXPECT_EQ(who->stretched, row.stretched);
        EXPECT_EQ(who->skill, row.skill);
        EXPECT_EQ(text(who->opponentCue), row.opponentCue);
        EXPECT_EQ(text(who->loginCue), row.loginCue);
        // The first element names std::pair so that the bare braces after it can take the same
        // type. Each pair sets a spot from the roster beside the one from the row.
        for (const auto& [actual, expected] : {std::pair{who->gameOpponent, row.gameOpponent},
                                               {who->winOpponent, row.winOpponent},
                                               {who->looseOpponent, row.looseOpponent},
                                               {who->gamePlayer, row.gamePlayer},
                                               {who->loginHome, row.loginHome}}) {
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
        }
    }
}

TEST(Roster, OnlyMulloHasADefeatCueAndOnlyTuvoldStaysVisibleWhenParked)
{
    for (const Character& who : roster()) {
        // Both sides go through text(), so a character without this cue passes whether the pointer
        // is null or the string is empty.
        EXPECT_EQ(text(who.defeatCue), text(who.entry) == "Mullo" ? "sounds\\killed Mullo.wav" : "") << who.entry;
        EXPECT_EQ(who.parkedVisible, text(who.entry) == "Mr Tuvold") << who.entry;
    }
}

// Keeps the given order and drops nothing: a character with no picture on that side appears as "",
// which makes the comparison with a written list fail.
std::vector<std::string> pictureNames(std::span<const Character* const> order, Side side)
{
    std::vector<std::string> names;
    for (const Character* who : order)
        names.push_back(name(pictureOf(*who, side)));
    return names;
}

TEST(Roster, ResultWindowsLookAtThePicturesInTheirFixedOrder)
{
    // Sixteen names compared by position, so a swapped, missing or additional picture fails the
    // test.
    const std::vector<std::string> players{"Tubric(0)",  "Mullo(0)", "death(1)",  "Zub(5)",   "Obrin(0)",   "Jorvin(3)",
                                           "MrBlomp(1)", "Pelna(6)", "Dravok(0)", "Orvek(4)", "TZolgar(0)", "Mrhat(0)",
                                           "Alien(1)",   "freak(0)", "Chef2",     "Lumeno2"};
    const std::vector<std::string> opponents{
        "Tubric(1)", "Mullo(4)",  "death(0)", "Zub(0)",     "Obrin(2)",    "Jorvin(0)", "MrBlomp(0)",
        "Pelna(0)",  "Dravok(1)", "Orvek(0)", "TZolgar(3)", "Mrhat(11)",   "Alien(0)",  "freak(2)",
        "quibbs(0)", "Grandpa",   "Yelmo(1)", "Lumeno",     "Cat(7)",      "Cow(1)",    "Pig(8)",
        "Ulmaro",    "Gusk",      "Chef",     "Fostro(1)",  "mrtuvold(0)", "tegg"};
    EXPECT_EQ(pictureNames(rankedOn(Side::Player), Side::Player), players);
    EXPECT_EQ(pictureNames(rankedOn(Side::Opponent), Side::Opponent), opponents);
}

TEST(Roster, LoginPicturesAreOneForEachPlayableCharacter)
{
    std::vector<std::string> fromOrder, playable;
    for (const Character* who : loginPictureOrder())
        fromOrder.push_back(who->entry);
    // Playable means that a player picture is set; the login picture plays no part in this choice.
    for (const Character& who : roster())
        if (who.player)
            playable.push_back(who.entry);
    // Just the login order is sorted, by byte value of the names. The playable list stays in
    // roster order, so the two match as long as the roster itself keeps its playable characters
    // sorted by entry. A repeated login picture makes the first list longer and fails.
    std::sort(fromOrder.begin(), fromOrder.end());
    EXPECT_EQ(fromOrder, playable);
}

TEST(Roster, RivalsAndTheDefaultOpponent)
{
    ASSERT_EQ(rivalries().size(), 2u);
    // text() turns the first name into a std::string, without which the + would have two character
    // pointers to add.
    EXPECT_EQ(text(rivalries()[0].one.entry) + "/" + rivalries()[0].other.entry, "Dravok/Lumeno");
    EXPECT_EQ(text(rivalries()[0].cue), "sounds\\Dravok vs Lumeno.wav");
    EXPECT_FALSE(rivalries()[0].atStart);
    EXPECT_EQ(text(rivalries()[1].one.entry) + "/" + rivalries()[1].other.entry, "Chef/Lumeno");
    EXPECT_EQ(text(rivalries()[1].cue), "sounds\\Chef vs Lumeno.wav");
    EXPECT_TRUE(rivalries()[1].atStart);
    EXPECT_EQ(text(defaultOpponent().entry), "Mullo");
}

TEST(RosterDeathTest, ANameTheRosterLacksStopsTheProgramWithThatName)
{
    // In this style the child process runs the test program afresh up to the death statement
    // instead of carrying on from a bare fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The two lookups differ on an unknown name: this one returns null and leaves the decision to
    // the caller, while character() ends the program.
    EXPECT_EQ(characterByEntry("Nobody"), nullptr);
    // The text is a pattern searched for in what the dying process writes to its error stream, so
    // other output around it does no harm.
    EXPECT_DEATH(character("Nobody"), "no character \"Nobody\"");
}

}  // namespace
