#pragma once
// The cast of 27 characters, written once: list entry, caption, picture, tooltip, size, skill
// preset, cues and the names and places of each character's pictures on every window. The game
// window, the login window and both result windows build their pictures from this table.

#include "toolkit/Layout.h"

#include <QString>
#include <array>
#include <span>

namespace rinkulo {

// A picture control: a name and its index in a control array, or -1 for a single control.
struct PictureRef {
    const char* name = nullptr;
    int index = -1;
    explicit operator bool() const { return name != nullptr; }
};

struct Spot {
    double left, top;  // twips
};

// Each row names its fields, so a character's skill, cue or place is read where it is written. The
// player's and the login window's fields are set only for the 16 characters that can be played.
struct Character {
    const char* entry = nullptr;    // the text of its entry in the opponent list
    const char* caption = nullptr;  // what choosing it writes into the opponent's name label; null: the entry
    const char* image = nullptr;    // picture resource
    const char* tooltip = nullptr;  // null for none
    double width = 0, height = 0;   // twips
    bool stretched = false;
    int skill = 0;                      // the skill preset of the opponent
    const char* opponentCue = nullptr;  // null for none
    // Played instead of the result window's own cue when this character loses the match.
    const char* defeatCue = nullptr;

    PictureRef opponent{};  // opponent picture on the game and result windows
    Spot gameOpponent{}, winOpponent{}, looseOpponent{};
    // Where the result windows look at this opponent picture: when several are shown on the game
    // window, the one with the highest rank is the one they show.
    int opponentRank = -1;
    // The result windows leave this opponent picture visible, parked out of sight like the others.
    bool parkedVisible = false;

    PictureRef player{};  // player picture on the game and result windows
    Spot gamePlayer{}, winPlayer{}, loosePlayer{};
    int playerRank = -1;               // as opponentRank, among the player pictures
    bool playerTooltipOnGame = false;  // a few player pictures of the game window carry no tooltip

    PictureRef login{};  // the picture clicked in the login window
    Spot loginHome{};
    int loginLayer = -1;  // drawing order of the login pictures, 0 on top
    const char* loginCue = nullptr;
    const char* loginTooltip = nullptr;

    const char* opponentCaption() const { return caption ? caption : entry; }
};

// The two sides of the board, each with its own picture of a character.
enum class Side { Player, Opponent };
const PictureRef& pictureOf(const Character& character, Side side);

// Two characters who have a cue of their own when they meet: when either is chosen as the opponent
// while the other plays, and at Start when `atStart` is set.
struct Rivalry {
    const Character& one;
    const Character& other;
    const char* cue;
    bool atStart;
};

// The control's name on a window: "Mullo(4)" for a member of an array, "Chef" for a single control.
QString controlName(const PictureRef& ref);

// The layout row of one of the character's pictures, with its image, size and stretching.
toolkit::ControlRow pictureRow(const Character& who, const PictureRef& ref, Spot at, const char* tip, unsigned flags);

// The row of the character's picture of one side, on a window that shows both: named for its side
// ("Mullo, your character", "Mullo, opponent") after what the picture goes by, so that two pictures of
// one character are told apart.
toolkit::ControlRow sidePictureRow(const Character& who, Side side, Spot at, const char* tip, unsigned flags);

// In the order of the opponent list.
std::span<const Character> roster();

// The character whose opponent list entry is exactly this text, or null: for text the user chose.
const Character* characterByEntry(const char* entry);

// A character the game itself names. A name the roster lacks stops the program with that name, in
// every build.
const Character& character(const char* entry);
// Looks up every name and order below once, so that a mistake in the table stops the program at
// start-up (the game window calls it) rather than in the middle of a match.
void checkRoster();

// The pairs of rivals, in the order their cues are looked for.
std::span<const Rivalry> rivalries();
// The opponent the game starts with.
const Character& defaultOpponent();

// The characters that have a picture of the side, in the order of their rank on that side.
std::span<const Character* const> rankedOn(Side side);
// The login pictures, topmost first.
std::span<const Character* const> loginPictureOrder();

// The spots on the game window, in its centimetre scale.
inline constexpr double playerSpotLeftCm = 2.752, playerSpotTopCm = 11.43;
inline constexpr double opponentSpotLeftCm = 2.752, opponentSpotTopCm = 12.277;

// The game window's decorative second pose of Mullo and the flame.
inline constexpr PictureRef mulloPose{"Mullo", 13};
inline constexpr PictureRef flame{"Flame", 4};

}  // namespace rinkulo
