#pragma once
// The cast of 27 characters, written once: list entry, caption, picture, tooltip, size, skill
// preset, cues and the names and places of each character's pictures on every window. The game
// window, the login window and both result windows build their pictures from this table.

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

struct Character {
    const char* entry;     // the text of its entry in the opponent list
    const char* caption;   // what choosing it writes into the opponent's name label
    const char* image;     // picture resource
    const char* tooltip;   // null for none
    double width, height;  // twips
    bool stretched;
    int skill;                // the skill preset of the opponent
    const char* opponentCue;  // null for none
    PictureRef opponent;      // opponent picture on the game and result windows
    Spot gameOpponent, winOpponent, looseOpponent;
    // The player's role, for the 16 characters that can be played.
    PictureRef player;  // player picture on the game and result windows
    Spot gamePlayer, winPlayer, loosePlayer;
    PictureRef login;  // the picture clicked in the login window
    Spot loginHome;
    const char* loginCue;      // null for none
    const char* loginTooltip;  // the login picture's tooltip
    bool playerTooltipOnGame;  // a few player pictures of the game window carry no tooltip
};

// The control's name on a window: "Mullo(4)" for a member of an array, "Chef" for a single control.
QString controlName(const PictureRef& ref);

// In the order of the opponent list.
std::span<const Character> roster();

// The character whose opponent list entry is exactly this text, or null.
const Character* characterByEntry(const char* entry);

// The spots on the game window, in its centimetre scale.
inline constexpr double playerSpotLeftCm = 2.752, playerSpotTopCm = 11.43;
inline constexpr double opponentSpotLeftCm = 2.752, opponentSpotTopCm = 12.277;

// The game window's decorative second pose of Mullo and the flame.
inline constexpr PictureRef mulloPose{"Mullo", 13};
inline constexpr PictureRef flame{"Flame", 4};

}  // namespace rinkulo
