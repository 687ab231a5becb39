// The player window's layout in twips, within the client area below the drawn title bar. The
// thumb's picture box lies below the window's edge, out of sight, as the source of the thumb.
#include "player/Media.h"
#include "player/Mp3.h"

namespace tunebox {
namespace {

using namespace toolkit;

// Shared by the four small labels for volume and balance, so a change here alters the look of all
// four, and their fixed widths must still hold the text. Label7 sets a font of its own and is not
// affected.
constexpr FontChoice arial{"Arial", 8.25};
// Colours hold red in the low byte and blue in the high one, the reverse of the 0xRRGGBB order Qt
// uses. 0x0000FF is therefore red here, while read as a QRgb it would be blue. A new colour must
// be written in this order.
constexpr int red = 0x0000FF;
constexpr int blue = 0xFF0000;
// Zero in each byte, so this one reads the same in either byte order.
constexpr int black = 0x000000;

// clang-format off
constexpr ControlRow rows[] = {
    {.name = "Label7", .kind = Kind::Label, .left = 360,  .top = 0,   .width = 3615, .height = 375, .caption = "Dizzlewick's Tunebox", .font = {"Comic Sans MS", 14.25}, .back = red, .fore = blue},
    {.name = "Label1", .kind = Kind::Label, .left = 360,  .top = 480, .width = 735,  .height = 255, .caption = "Volume:",  .font = arial, .fore = black, .flags = Transparent},
    {.name = "Label2", .kind = Kind::Label, .left = 1080, .top = 480, .width = 375,  .height = 255, .caption = "100",      .font = arial, .fore = black, .flags = Centred | Transparent},
    {.name = "Label3", .kind = Kind::Label, .left = 2760, .top = 480, .width = 735,  .height = 255, .caption = "Balance:", .font = arial, .fore = black, .flags = Transparent},
    {.name = "Label4", .kind = Kind::Label, .left = 3360, .top = 480, .width = 615,  .height = 255, .caption = "Center",   .font = arial, .fore = black, .flags = Centred | Transparent},

    {.name = "HScroll1", .kind = Kind::HScroll, .left = 240,  .top = 720, .width = 1455, .height = 135, .tip = "Volume (Up and Down arrows)", .range = {.min = 0, .max = Media::volumeSpan, .small = 10, .large = 10, .value = Media::volumeSpan}, .label = "Label1", .readout = "Label2"},
    {.name = "HScroll2", .kind = Kind::HScroll, .left = 2640, .top = 720, .width = 1335, .height = 135, .tip = "Balance between left and right", .range = {.min = Media::minBalance, .max = Media::maxBalance, .small = 50, .large = 100, .value = 1}, .label = "Label3", .readout = "Label4"},

    {.name = "Picture1",  .kind = Kind::PictureBox, .left = 840,  .top = 960,  .width = 2895, .height = 225, .back = black, .flags = PixelScale, .says = "Position"},
    {.name = "Picture6",  .kind = Kind::PictureBox, .left = 960,  .top = 1320, .width = 360, .height = 285, .tip = "Back 5 seconds (Left arrow; previous file: Ctrl+Left, Previous key)", .flags = AutoSize, .picture = "btn_back"},
    {.name = "Picture5",  .kind = Kind::PictureBox, .left = 1320, .top = 1320, .width = 345, .height = 285, .tip = "Stop (Stop key)", .flags = AutoSize, .picture = "btn_stop"},
    {.name = "Picture3",  .kind = Kind::PictureBox, .left = 1725, .top = 1320, .width = 345, .height = 285, .tip = "Play (Space, Play key)", .flags = AutoSize, .picture = "btn_play"},
    {.name = "Picture4",  .kind = Kind::PictureBox, .left = 2085, .top = 1320, .width = 345, .height = 285, .tip = "Pause (Space, Pause key)", .flags = AutoSize, .picture = "btn_pause"},
    {.name = "Picture7",  .kind = Kind::PictureBox, .left = 2445, .top = 1320, .width = 345, .height = 285, .tip = "Forward 5 seconds (Right arrow; next file: Ctrl+Right, Next key)", .flags = AutoSize, .picture = "btn_forward"},
    {.name = "Picture8",  .kind = Kind::PictureBox, .left = 2850, .top = 1320, .width = 360, .height = 285, .tip = "Open a music file (Ctrl+O)", .flags = AutoSize, .picture = "btn_open"},
    {.name = "Picture9",  .kind = Kind::PictureBox, .left = 3210, .top = 1320, .width = 330, .height = 285, .tip = "Repeat on or off (R)", .flags = AutoSize, .picture = "btn_repeat"},
    {.name = "Picture12", .kind = Kind::PictureBox, .left = 3720, .top = 1320, .width = 420, .height = 135, .tip = "Minimise", .flags = AutoSize, .picture = "btn_minimise"},
    {.name = "Picture13", .kind = Kind::PictureBox, .left = 3720, .top = 1440, .width = 420, .height = 135, .tip = "Close (Ctrl+Q)", .flags = AutoSize, .picture = "btn_close"},
    // 42 x 14 pixels inside a 2-pixel border: 690 x 270 twips.
    {.name = "Picture11", .kind = Kind::PictureBox, .left = 2640, .top = 4920, .width = 690, .height = 270, .flags = Bordered | AutoSize, .picture = "thumb"},

    // Progress and repeat; an interval of 1 runs at the system timer rate.
    {.name = "Timer1", .kind = Kind::Timer, .interval = 1},
    {.name = "Timer2", .kind = Kind::Timer, .interval = 1},
};
// clang-format on

}  // namespace

// Hands out the whole table as a read-only view. Rows refer to one another by name: HScroll1 gives
// Label1 as its label and Label2 as its readout, so renaming a label means changing both rows. The
// volume bar's maximum and start value both come from Media::volumeSpan, as does the key step in
// stepVolume, so a new span keeps twenty steps to the range, rounding aside. Sizes work out at 15
// twips to a pixel: the thumb's 690 twips are 46 pixels, 42 of picture and 2 of border on either
// side.
std::span<const ControlRow> mp3Controls()
{
    // The array turns into a span that takes its length from the array's type, so an added row
    // needs no count changed. Nothing is copied: the rows have static storage, so the view stays
    // valid after the return and the caller has nothing to free.
    return rows;
}

}  // namespace tunebox
