// The roster table. Places are twips: on the game window the player pictures wait in a row at
// 9480 and the opponent pictures at 10080, below the window at either of its heights.
#include "game/Roster.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace rinkulo {
namespace {

// clang-format off
constexpr std::array<Character, 27> cast{{
    {.entry = "Alien", .image = "char_alien", .tooltip = "Visitor", .width = 480, .height = 480, .skill = 80,
     .opponent = {"Alien", 0}, .gameOpponent = {6240, 10080}, .winOpponent = {6120, 6120}, .looseOpponent = {6240, 7200}, .opponentRank = 12,
     .player = {"Alien", 1}, .gamePlayer = {6240, 9480}, .winPlayer = {6240, 5520}, .loosePlayer = {6360, 6480}, .playerRank = 12, .playerTooltipOnGame = true,
     .login = {"Alien", 0}, .loginHome = {3480, 2160}, .loginLayer = 2, .loginTooltip = "Visitor"},
    {.entry = "Chef", .image = "char_chef", .tooltip = "Chef", .width = 420, .height = 480, .skill = 55, .opponentCue = "sounds\\Chef.wav",
     .opponent = {"Chef"}, .gameOpponent = {10200, 10080}, .winOpponent = {10080, 6120}, .looseOpponent = {10200, 7200}, .opponentRank = 23,
     .player = {"Chef2"}, .gamePlayer = {7680, 9480}, .winPlayer = {8040, 5520}, .loosePlayer = {8640, 6480}, .playerRank = 14, .playerTooltipOnGame = true,
     .login = {"Chef2"}, .loginHome = {3120, 2160}, .loginLayer = 0, .loginCue = "sounds\\Chef.wav", .loginTooltip = "Chef"},
    {.entry = "Cow", .image = "char_cow", .tooltip = "Cow", .width = 480, .height = 480, .skill = 10, .opponentCue = "sounds\\cow.wav",
     .opponent = {"Cow", 1}, .gameOpponent = {8160, 10080}, .winOpponent = {8040, 6120}, .looseOpponent = {8160, 7200}, .opponentRank = 19},
    {.entry = "Death", .image = "char_death", .tooltip = "Death", .width = 480, .height = 480, .skill = 100, .opponentCue = "sounds\\Death.wav",
     .opponent = {"death", 0}, .gameOpponent = {960, 10080}, .winOpponent = {840, 6120}, .looseOpponent = {960, 7200}, .opponentRank = 2,
     .player = {"death", 1}, .gamePlayer = {960, 9480}, .winPlayer = {960, 5520}, .loosePlayer = {1080, 6480}, .playerRank = 2,
     .login = {"death", 1}, .loginHome = {240, 2160}, .loginLayer = 10, .loginCue = "sounds\\Death.wav", .loginTooltip = "Death"},
    {.entry = "Dravok", .image = "char_dravok", .tooltip = "Dravok", .width = 480, .height = 480, .skill = 100, .opponentCue = "sounds\\Dravok.wav",
     .opponent = {"Dravok", 1}, .gameOpponent = {2040, 10080}, .winOpponent = {1920, 6120}, .looseOpponent = {2040, 7200}, .opponentRank = 8,
     .player = {"Dravok", 0}, .gamePlayer = {2040, 9480}, .winPlayer = {2040, 5520}, .loosePlayer = {2160, 6480}, .playerRank = 8,
     .login = {"Dravok", 0}, .loginHome = {720, 2160}, .loginLayer = 15, .loginCue = "sounds\\Dravok.wav", .loginTooltip = "Dravok"},
    {.entry = "Freak", .image = "char_freak", .tooltip = "freak", .width = 480, .height = 480, .skill = 20,
     .opponent = {"freak", 2}, .gameOpponent = {6720, 10080}, .winOpponent = {6600, 6120}, .looseOpponent = {6720, 7200}, .opponentRank = 13,
     .player = {"freak", 0}, .gamePlayer = {6720, 9480}, .winPlayer = {6720, 5520}, .loosePlayer = {6840, 6480}, .playerRank = 13, .playerTooltipOnGame = true,
     .login = {"freak", 2}, .loginHome = {2160, 2160}, .loginLayer = 5, .loginTooltip = "Freak"},
    {.entry = "Grandpa", .caption = "Obrin's Grandpa", .image = "char_grandpa", .tooltip = "Obrin's Grandpa", .width = 480, .height = 450, .skill = 20, .opponentCue = "sounds\\grandpa.wav",
     .opponent = {"Grandpa"}, .gameOpponent = {4200, 10080}, .winOpponent = {4080, 6120}, .looseOpponent = {4200, 7200}, .opponentRank = 15},
    {.entry = "Gusk", .image = "char_gusk", .tooltip = "Gusk", .width = 480, .height = 480, .skill = 60, .opponentCue = "sounds\\Gusk.wav",
     .opponent = {"Gusk"}, .gameOpponent = {9600, 10080}, .winOpponent = {9480, 6120}, .looseOpponent = {9600, 7200}, .opponentRank = 22},
    {.entry = "Jorvin", .image = "char_jorvin", .tooltip = "Jorvin", .width = 480, .height = 480, .skill = 50, .opponentCue = "sounds\\jorvin.wav",
     .opponent = {"Jorvin", 0}, .gameOpponent = {2640, 10080}, .winOpponent = {2520, 6120}, .looseOpponent = {2640, 7200}, .opponentRank = 5,
     .player = {"Jorvin", 3}, .gamePlayer = {2640, 9480}, .winPlayer = {2640, 5520}, .loosePlayer = {2760, 6480}, .playerRank = 5,
     .login = {"Jorvin", 3}, .loginHome = {1320, 1560}, .loginLayer = 14, .loginCue = "sounds\\Jorvin.wav", .loginTooltip = "Jorvin"},
    {.entry = "Kitty", .image = "char_kitty", .tooltip = "Kitty", .width = 480, .height = 480, .skill = 10, .opponentCue = "sounds\\kitty.wav",
     .opponent = {"Cat", 7}, .gameOpponent = {7680, 10080}, .winOpponent = {7560, 6120}, .looseOpponent = {7680, 7200}, .opponentRank = 18},
    {.entry = "Lumeno", .image = "char_lumeno", .tooltip = "Lumeno", .width = 465, .height = 480, .stretched = true, .skill = 100, .opponentCue = "sounds\\lumeno.wav",
     .opponent = {"Lumeno"}, .gameOpponent = {7200, 10080}, .winOpponent = {7080, 6120}, .looseOpponent = {7200, 7200}, .opponentRank = 17,
     .player = {"Lumeno2"}, .gamePlayer = {7200, 9480}, .winPlayer = {7440, 5520}, .loosePlayer = {8040, 6480}, .playerRank = 15, .playerTooltipOnGame = true,
     .login = {"Lumeno2"}, .loginHome = {2640, 2160}, .loginLayer = 1, .loginCue = "sounds\\Lumeno.wav", .loginTooltip = "Lumeno"},
    {.entry = "Mr Blomp", .image = "char_mrblomp", .tooltip = "Mr Blomp", .width = 465, .height = 465, .stretched = true, .skill = 45, .opponentCue = "sounds\\Mr Blomp.wav",
     .opponent = {"MrBlomp", 0}, .gameOpponent = {12360, 10080}, .winOpponent = {12240, 6120}, .looseOpponent = {120, 7680}, .opponentRank = 6,
     .player = {"MrBlomp", 1}, .gamePlayer = {4200, 9480}, .winPlayer = {4200, 5520}, .loosePlayer = {4320, 6480}, .playerRank = 6, .playerTooltipOnGame = true,
     .login = {"MrBlomp", 0}, .loginHome = {3120, 1560}, .loginLayer = 6, .loginCue = "sounds\\Mr Blomp.wav", .loginTooltip = "Mr Blomp"},
    {.entry = "Mr Hat", .image = "char_mrhat", .tooltip = "Mr Hat", .width = 480, .height = 480, .skill = 25, .opponentCue = "sounds\\Mr Hat.wav",
     .opponent = {"Mrhat", 11}, .gameOpponent = {5160, 10080}, .winOpponent = {5040, 6120}, .looseOpponent = {5160, 7200}, .opponentRank = 11,
     .player = {"Mrhat", 0}, .gamePlayer = {5160, 9480}, .winPlayer = {5160, 5520}, .loosePlayer = {5280, 6480}, .playerRank = 11, .playerTooltipOnGame = true,
     .login = {"Mrhat", 11}, .loginHome = {3480, 1560}, .loginLayer = 3, .loginCue = "sounds\\Mr Hat.wav", .loginTooltip = "Mr Hat"},
    {.entry = "Mr Tuvold", .image = "char_mrtuvold", .width = 480, .height = 465, .skill = 55, .opponentCue = "sounds\\Mr Tuvold.wav",
     .opponent = {"mrtuvold", 0}, .gameOpponent = {11760, 10080}, .winOpponent = {11640, 6120}, .looseOpponent = {11760, 7200}, .opponentRank = 25, .parkedVisible = true},
    {.entry = "Mullo", .image = "char_mullo", .tooltip = "Mullo", .width = 480, .height = 480, .skill = 50, .opponentCue = "sounds\\mullo.wav", .defeatCue = "sounds\\killed Mullo.wav",
     .opponent = {"Mullo", 4}, .gameOpponent = {480, 10080}, .winOpponent = {360, 6120}, .looseOpponent = {480, 7200}, .opponentRank = 1,
     .player = {"Mullo", 0}, .gamePlayer = {480, 9480}, .winPlayer = {480, 5520}, .loosePlayer = {600, 6480}, .playerRank = 1, .playerTooltipOnGame = true,
     .login = {"Mullo", 4}, .loginHome = {360, 1560}, .loginLayer = 7, .loginCue = "sounds\\Mullo.wav", .loginTooltip = "Mullo"},
    {.entry = "Obrin", .image = "char_obrin", .tooltip = "Obrin", .width = 480, .height = 480, .skill = 40, .opponentCue = "sounds\\obrin.wav",
     .opponent = {"Obrin", 2}, .gameOpponent = {13320, 10080}, .winOpponent = {13200, 6120}, .looseOpponent = {480, 7680}, .opponentRank = 4,
     .player = {"Obrin", 0}, .gamePlayer = {4680, 9480}, .winPlayer = {4680, 5520}, .loosePlayer = {4800, 6480}, .playerRank = 4, .playerTooltipOnGame = true,
     .login = {"Obrin", 2}, .loginHome = {840, 1560}, .loginLayer = 9, .loginCue = "sounds\\obrin.wav", .loginTooltip = "Obrin"},
    {.entry = "Orvek", .image = "char_orvek", .tooltip = "Orvek", .width = 480, .height = 480, .skill = 90, .opponentCue = "sounds\\Orvek.wav",
     .opponent = {"Orvek", 0}, .gameOpponent = {3720, 10080}, .winOpponent = {3600, 6120}, .looseOpponent = {3720, 7200}, .opponentRank = 9,
     .player = {"Orvek", 4}, .gamePlayer = {3720, 9480}, .winPlayer = {3720, 5520}, .loosePlayer = {3840, 6480}, .playerRank = 9,
     .login = {"Orvek", 4}, .loginHome = {1200, 2160}, .loginLayer = 11, .loginCue = "sounds\\Orvek.wav", .loginTooltip = "Orvek"},
    {.entry = "Pelna", .image = "char_pelna", .tooltip = "Pelna", .width = 480, .height = 480, .skill = 15, .opponentCue = "sounds\\Pelna.wav",
     .opponent = {"Pelna", 0}, .gameOpponent = {3240, 10080}, .winOpponent = {3120, 6120}, .looseOpponent = {3240, 7200}, .opponentRank = 7,
     .player = {"Pelna", 6}, .gamePlayer = {3240, 9480}, .winPlayer = {3240, 5520}, .loosePlayer = {3360, 6480}, .playerRank = 7,
     .login = {"Pelna", 6}, .loginHome = {2760, 1560}, .loginLayer = 13, .loginTooltip = "Pelna"},
    {.entry = "Pig", .image = "char_pig", .tooltip = "Pig", .width = 480, .height = 480, .skill = 10,
     .opponent = {"Pig", 8}, .gameOpponent = {8640, 10080}, .winOpponent = {8520, 6120}, .looseOpponent = {8640, 7200}, .opponentRank = 20},
    {.entry = "Quibbs", .image = "char_quibbs", .tooltip = "Quibbs", .width = 390, .height = 450, .skill = 20, .opponentCue = "sounds\\quibbs.wav",
     .opponent = {"quibbs", 0}, .gameOpponent = {120, 10080}, .winOpponent = {0, 6120}, .looseOpponent = {120, 7200}, .opponentRank = 14},
    {.entry = "Tegg", .image = "char_tegg", .tooltip = "Tegg", .width = 480, .height = 480, .skill = 35, .opponentCue = "sounds\\Tegg.wav",
     .opponent = {"tegg"}, .gameOpponent = {11160, 10080}, .winOpponent = {11040, 6120}, .looseOpponent = {11160, 7200}, .opponentRank = 26},
    {.entry = "Tubric", .image = "char_tubric", .tooltip = "Tubric", .width = 480, .height = 480, .skill = 50, .opponentCue = "sounds\\Beefcake.wav",
     .opponent = {"Tubric", 1}, .gameOpponent = {12840, 10080}, .winOpponent = {12720, 6120}, .looseOpponent = {960, 7680}, .opponentRank = 0,
     .player = {"Tubric", 0}, .gamePlayer = {0, 9480}, .winPlayer = {0, 5520}, .loosePlayer = {120, 6480}, .playerRank = 0, .playerTooltipOnGame = true,
     .login = {"Tubric", 1}, .loginHome = {1800, 1560}, .loginLayer = 8, .loginCue = "sounds\\beefcake.wav", .loginTooltip = "Tubric"},
    {.entry = "Tubric as Zolgar", .image = "char_tzolgar", .tooltip = "Tubric as Zolgar", .width = 480, .height = 480, .skill = 75,
     .opponent = {"TZolgar", 3}, .gameOpponent = {5760, 10080}, .winOpponent = {5640, 6120}, .looseOpponent = {5760, 7200}, .opponentRank = 10,
     .player = {"TZolgar", 0}, .gamePlayer = {5760, 9480}, .winPlayer = {5760, 5520}, .loosePlayer = {5880, 6480}, .playerRank = 10, .playerTooltipOnGame = true,
     .login = {"TZolgar", 3}, .loginHome = {1680, 2160}, .loginLayer = 4, .loginCue = "sounds\\TZolgar.wav", .loginTooltip = "Tubric as Zolgar"},
    {.entry = "Ulmaro", .image = "char_ulmaro", .tooltip = "Ulmaro", .width = 390, .height = 480, .skill = 20, .opponentCue = "sounds\\Ulmaro.wav",
     .opponent = {"Ulmaro"}, .gameOpponent = {9120, 10080}, .winOpponent = {9000, 6120}, .looseOpponent = {9120, 7200}, .opponentRank = 21},
    {.entry = "Uncle Fostro", .image = "char_fostro", .tooltip = "Uncle Fostro", .width = 420, .height = 480, .skill = 60, .opponentCue = "sounds\\Fostro.wav",
     .opponent = {"Fostro", 1}, .gameOpponent = {10680, 10080}, .winOpponent = {10560, 6120}, .looseOpponent = {10680, 7200}, .opponentRank = 24},
    {.entry = "Yelmo", .image = "char_yelmo", .tooltip = "Yelmo", .width = 390, .height = 480, .skill = 20, .opponentCue = "sounds\\Yelmo.wav",
     .opponent = {"Yelmo", 1}, .gameOpponent = {4800, 10080}, .winOpponent = {4680, 6120}, .looseOpponent = {4800, 7200}, .opponentRank = 16},
    {.entry = "Zub", .image = "char_zub", .tooltip = "Zub", .width = 480, .height = 480, .skill = 5, .opponentCue = "sounds\\Zub.wav",
     .opponent = {"Zub", 0}, .gameOpponent = {1440, 10080}, .winOpponent = {1320, 6120}, .looseOpponent = {1440, 7200}, .opponentRank = 3,
     .player = {"Zub", 5}, .gamePlayer = {1440, 9480}, .winPlayer = {1440, 5520}, .loosePlayer = {1560, 6480}, .playerRank = 3, .playerTooltipOnGame = true,
     .login = {"Baby", 5}, .loginHome = {2280, 1560}, .loginLayer = 12, .loginCue = "sounds\\Zub.wav", .loginTooltip = "Zub"},
}};
// clang-format on

struct RivalNames {
    // Both names are `entry` keys spelt exactly as in `cast`. rivalries() resolves them, and a
    // name that matches no entry ends the program there.
    const char* one;
    const char* other;
    const char* cue;
    bool atStart;
};

// Dravok's pair comes first: Lumeno chosen against a player shown as both Dravok and Chef gets
// Dravok's cue.
constexpr RivalNames rivalNames[] = {
    {.one = "Dravok", .other = "Lumeno", .cue = "sounds\\Dravok vs Lumeno.wav", .atStart = false},
    {.one = "Chef", .other = "Lumeno", .cue = "sounds\\Chef vs Lumeno.wav", .atStart = true},
};

// This has to be an `entry` of the table, since defaultOpponent() looks it up by that key and ends
// the program if it finds none.
constexpr const char* defaultOpponentEntry = "Mullo";

// The characters that have the ranked picture, sorted by rank; ranks must run 0, 1, 2... without a gap.
std::vector<const Character*> ranked(const char* what, int Character::*rank)
{
    // The list holds pointers into `cast`, which is constant and lasts as long as the program, so
    // they stay valid wherever the list is copied.
    std::vector<const Character*> order;
    // A negative rank keeps a character out of the list. This is how the same table gives 27
    // opponents but only 16 players.
    for (const Character& who : cast)
        if (who.*rank >= 0)
            order.push_back(&who);
    // std::sort does not keep equal elements in their order, but that cannot show in a finished
    // list: the check below accepts no equal ranks.
    std::sort(order.begin(), order.end(), [rank](auto* a, auto* b) { return a->*rank < b->*rank; });
    // Once sorted, the character at position i must have rank i, so one comparison finds both gaps
    // and duplicates. Ranks 0, 1, 3 stop at position 2, which holds 3. Ranks 0, 1, 1, 2 also stop
    // at position 2, which holds the second 1. The message therefore gives the rank that was
    // expected, 2 in both cases, while the duplicated rank is the one below it; the entry it names
    // is the character found at that position. qFatal ends the program.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->*rank != int(i))
            qFatal("roster: %s rank %d is missing or given twice (at %s)", what, int(i), order[i]->entry);
    return order;
}

}  // namespace

// The result refers into `character` itself, so it is valid for as long as that object is. For a
// character without a picture on the side asked for, the reference tests false, which
// ResultWindow::picture() turns into a null pointer.
const PictureRef& pictureOf(const Character& character, Side side)
{
    return side == Side::Player ? character.player : character.opponent;
}

// The place, the tooltip and the flags are the caller's, because the same picture has a different
// place, and may have a different tooltip, in each window. Size, image and stretching always come
// from the character. The row keeps the pointer passed as `tip`, so that text has to outlive the
// row; the table's string literals do.
toolkit::ControlRow pictureRow(const Character& who, const PictureRef& ref, Spot at, const char* tip, unsigned flags)
{
    // Designated initialisers must follow the order in which ControlRow declares its members, so a
    // new one cannot simply be added at the end.
    return {.name = ref.name,
            .kind = toolkit::Kind::Image,
            .index = ref.index,
            .left = at.left,
            .top = at.top,
            .width = who.width,
            .height = who.height,
            .tip = tip,
            .flags = flags | (who.stretched ? unsigned(toolkit::Stretched) : 0u),
            .picture = who.image,
            // A picture without a tooltip is called by the character's name.
            .says = tip ? nullptr : who.opponentCaption()};
}

// One character can be on both sides of the same window with the same tooltip, so the spoken name
// also says whose it is. Alien, with the tooltip "Visitor", becomes "Visitor, your character" on
// the player's side and "Visitor, opponent" on the other. Everything else in the row is as
// pictureRow() makes it.
toolkit::ControlRow sidePictureRow(const Character& who, Side side, Spot at, const char* tip, unsigned flags)
{
    // Kept for the program's life: layout rows hold their names as C strings.
    static std::map<std::pair<std::string, Side>, std::string> names;
    // pictureRow() leaves `says` null when there is a tooltip and sets the plain caption when
    // there is none; either value is replaced below.
    toolkit::ControlRow row = pictureRow(who, pictureOf(who, side), at, tip, flags);
    // Mr Tuvold has no tooltip in the table, so his spoken name is built from his caption.
    const char* goesBy = tip ? tip : who.opponentCaption();
    // Rows already handed out point into these strings. A std::map never moves its elements when
    // others are added, which matters because a short string may keep its characters inside the
    // string object itself; a vector that grew would leave such rows with dangling pointers. The
    // key is the text and the side, so both result windows share one string for the same
    // character.
    std::string& spoken = names[{goesBy, side}];
    // Indexing the map creates an empty string for a new key. It is filled once and then left
    // alone, since assigning to it again could invalidate the pointer an earlier row holds. The
    // added ending means a filled string is never empty, so emptiness is a sure sign of a new key.
    if (spoken.empty())
        spoken = std::string(goesBy) + (side == Side::Player ? ", your character" : ", opponent");
    row.says = spoken.c_str();
    return row;
}

// ResultWindow files its images under their object names and finds them again with this function,
// so the format must agree with the names the toolkit gives the controls it builds. A change here
// alone would make those lookups return null.
QString controlName(const PictureRef& ref)
{
    // Index 0 is a real index: {"Alien", 0} gives "Alien(0)", while {"Chef"}, which has none,
    // gives plain "Chef". The two arg() calls run one after the other, so a name containing a
    // marker such as "%2" would have it replaced by the index.
    return ref.index >= 0 ? QStringLiteral("%1(%2)").arg(QLatin1String(ref.name)).arg(ref.index)
                          : QString::fromLatin1(ref.name);
}

// Callers get the characters in table order, and some depend on it. The result layouts add their
// rows in this order, and ResultWindow::Form_Load keeps the last defeat cue that applies, should
// more than one loser's character have one.
std::span<const Character> roster()
{
    return cast;
}

// Only `entry` is compared, byte by byte and with regard to case. "Alien" is found, but its
// tooltip "Visitor" is not, and neither is "alien". `entry` must not be null, as strcmp reads it
// straight away.
const Character* characterByEntry(const char* entry)
{
    for (const Character& character : cast)
        if (std::strcmp(character.entry, entry) == 0)
            return &character;
    // Null is the ordinary answer for an unknown name, so a caller whose text may not be an entry
    // can test for it; character() is for names that have to exist.
    return nullptr;
}

// Meant for names written in the code itself, where a miss is a mistake in the tables: it ends the
// program instead of returning, so callers need no test. The reference is to the table's own
// element and stays valid throughout.
const Character& character(const char* entry)
{
    const Character* found = characterByEntry(entry);
    if (!found)
        qFatal("roster: no character \"%s\"", entry);
    return *found;
}

// The pairs come in the order of `rivalNames`, which callers rely on when more than one pair could
// apply.
std::span<const Rivalry> rivalries()
{
    // The list is built on the first call and is constant from then on, so the returned span stays
    // valid for the rest of the program. A wrong name in `rivalNames` therefore shows up at that
    // first call and not at start-up, unless checkRoster() has run before.
    static const std::vector<Rivalry> pairs = [] {
        std::vector<Rivalry> out;
        for (const RivalNames& names : rivalNames)
            out.push_back({character(names.one), character(names.other), names.cue, names.atStart});
        return out;
    }();
    return pairs;
}

const Character& defaultOpponent()
{
    // A static reference is bound only once, so the search through the table runs on the first
    // call alone.
    static const Character& who = character(defaultOpponentEntry);
    return who;
}

// The order decides what a result window shows: Form_Activate goes through the group and lets each
// shown character hide the others, so the highest rank wins. If Death, rank 2, and Zub, rank 3,
// are both shown on the player's side, Zub is the one left.
std::span<const Character* const> rankedOn(Side side)
{
    // Both lists are built on the first call whichever side is asked for, so a bad opponent rank
    // ends the program even when the players were wanted.
    static const std::vector<const Character*> players = ranked("player", &Character::playerRank);
    static const std::vector<const Character*> opponents = ranked("opponent", &Character::opponentRank);
    // Both operands are const vectors of one type, so the conditional picks one of the static
    // lists itself. Were their types to differ so that it made a temporary, the span would point
    // at memory already released.
    return side == Side::Player ? players : opponents;
}

// Sorted by `loginLayer`, which is separate from the two ranks: Chef comes first with 0 and Dravok
// last with 15. Like the ranks, the layers have to run on without gaps, so taking a character out
// of the login means renumbering those above it.
std::span<const Character* const> loginPictureOrder()
{
    static const std::vector<const Character*> order = ranked("login", &Character::loginLayer);
    return order;
}

// The lists are otherwise built at first use, so a mistake in the tables would end the program
// only when some window happened to need them. Calling each accessor here brings that forward to a
// moment the caller chooses. The results are dropped, as building them is the check. Any new list
// built on demand from the table needs its own call here to be covered.
void checkRoster()
{
    // Resolves both names of each pair, so a misspelt rival is caught here.
    rivalries();
    defaultOpponent();
    // This call already builds and checks the lists of both sides; the next one finds them ready,
    // and keeps the check complete should the lists ever be built separately.
    rankedOn(Side::Player);
    rankedOn(Side::Opponent);
    loginPictureOrder();
}

}  // namespace rinkulo
