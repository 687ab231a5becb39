// The login window's layout, in twips of its client area. Windowless controls stack in the order of
// the table, earlier above later, so the order below is the drawing order: every login picture lies
// over the yellow character box, and where neighbours in the grid overlap the earlier one wins.
#include "game/frmLoginLayout.h"

#include <algorithm>

namespace rinkulo {
namespace {

using namespace toolkit;

constexpr int windowPink = 0xFFC0C0;
constexpr int titleYellow = 0x80FFFF;
constexpr int black = 0x000000;
constexpr int red = 0x0000FF;

// The login pictures above the frame around the grid; the rest lie beneath it.
constexpr std::size_t picturesAboveFrame = 11;

ControlRow line(const char* name, double x1, double y1, double x2, double y2)
{
    return {.name = name, .kind = Kind::Line, .left = x1, .top = y1, .width = x2, .height = y2};
}

}  // namespace

std::vector<ControlRow> frmLoginControls()
{
    const auto pictures = loginPictureOrder();
    const auto split = pictures.begin() + std::ptrdiff_t(std::min(picturesAboveFrame, pictures.size()));
    // clang-format off
    const ControlRow top[] = {
        {.name = "CmdClose",    .kind = Kind::Button,  .left = 3360, .top = 3480, .width = 780,  .height = 390, .caption = "Close", .back = 0x00FF00, .flags = Hidden | DefaultButton},
        {.name = "txtUserName", .kind = Kind::TextBox, .left = 1680, .top = 240,  .width = 1725, .height = 345, .font = comic(9.75), .label = "lblLabels(0)"},
        {.name = "cmdOK",       .kind = Kind::Button,  .left = 3360, .top = 3480, .width = 780,  .height = 390, .caption = "Apply", .back = 0x80C0FF},

        {.name = "UName",  .kind = Kind::Label,     .left = 1080, .top = 3480, .width = 2175, .height = 375, .font = comic(11.25, Bold), .back = windowPink, .fore = black},
        {.name = "Shape1", .kind = Kind::Rectangle, .left = 960,  .top = 1200, .width = 2175, .height = 255, .fore = black},
    };
    // The frame around the grid, open at the top where its title sits.
    const ControlRow frame[] = {
        line("Line5", 3960, 1320, 3120, 1320),
        line("Line4", 240,  1320, 960,  1320),
        line("Line3", 3960, 2760, 3960, 1320),
        line("Line2", 240,  1320, 240,  2760),
        line("Line1", 240,  2760, 3960, 2760),
    };
    const ControlRow bottom[] = {
        {.name = "invalid2",        .kind = Kind::Label,  .left = 960, .top = 1200, .width = 2175, .height = 255, .caption = "Choose a character", .font = comic(9.75, Bold), .back = titleYellow, .fore = black, .flags = Centred},
        {.name = "invalid",         .kind = Kind::Label,  .left = 600, .top = 720,  .width = 2775, .height = 255, .caption = "*** Invalid User Name ***", .font = comic(9.75, Bold), .back = windowPink, .fore = red, .flags = Centred | Hidden},
        {.name = "lblLabels",       .kind = Kind::Label,  .index = 0, .left = 120, .top = 240, .width = 1560, .height = 375, .caption = "Nick Name:", .font = comic(12), .back = windowPink, .fore = black, .flags = Centred},
        {.name = "Shape2",          .kind = Kind::Square, .left = 240, .top = 3240, .width = 735,  .height = 735, .fill = 0x00FFFF, .flags = Filled},
        {.name = "Choose",          .kind = Kind::Label,  .left = 480, .top = 2760, .width = 3255, .height = 255, .caption = "*** Choose a Character ***", .font = comic(9.75, Bold), .back = windowPink, .fore = red, .flags = Centred | Hidden},
        {.name = "Character_label", .kind = Kind::Label,  .left = 240, .top = 3000, .width = 975,  .height = 255, .caption = "Character", .font = comic(9, Italic), .back = windowPink, .fore = black},
    };
    // clang-format on
    std::vector<ControlRow> all(std::begin(top), std::end(top));
    auto addPictures = [&all](auto from, auto to) {
        for (; from != to; ++from)
            all.push_back(pictureRow(**from, (*from)->login, (*from)->loginHome, (*from)->loginTooltip, 0));
    };
    addPictures(pictures.begin(), split);
    all.insert(all.end(), std::begin(frame), std::end(frame));
    addPictures(split, pictures.end());
    all.insert(all.end(), std::begin(bottom), std::end(bottom));
    return all;
}

}  // namespace rinkulo
