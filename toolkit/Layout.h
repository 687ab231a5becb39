#pragma once
// Layouts as data: a form declares its controls as a table, one row per control, and its menus as a
// second table; build() turns the rows into controls registered by name on the form.

#include "toolkit/Look.h"

#include <span>

namespace toolkit {

class Form;
class Control;

enum class Kind {
    Label,
    Button,
    CheckBox,
    TextBox,
    ListBox,
    ComboList,
    ComboEdit,
    HScroll,
    PictureBox,
    Image,
    Rectangle,
    Square,
    Oval,
    Circle,
    Line,
    Timer
};

enum Flag : unsigned {
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    Centred = 1u << 2,
    RightAligned = 1u << 3,
    Bordered = 1u << 4,
    Transparent = 1u << 5,  // a label or shape without its own background
    Sorted = 1u << 6,
    Stretched = 1u << 7,
    Filled = 1u << 8,  // a shape filled with its FillColor
    Locked = 1u << 9,
    DefaultButton = 1u << 10,
    AutoSize = 1u << 11,    // a picture box sized to its picture
    PixelScale = 1u << 12,  // a picture box measuring its inside in pixels
    Checked = 1u << 13,     // a menu item's check mark
};

struct Range {
    int min = 0, max = 32767, small = 1, large = 1, value = 0;
};

struct ControlRow {
    const char* name;
    Kind kind;
    int index = -1;                                   // the member's index in a control array, -1 for none
    double left = 0, top = 0, width = 0, height = 0;  // twips; a line's X1, Y1, X2, Y2
    const char* caption = nullptr;                    // caption or text; a list's entries separated by '|'
    FontChoice font{};
    int back = -1, fore = -1, fill = -1;  // 0x00BBGGRR; -1 for the default
    const char* tip = nullptr;
    unsigned flags = 0;
    const char* in = nullptr;       // the picture box the control lies in; null for the form
    const char* picture = nullptr;  // a picture resource name
    Range range{};                  // a scroll bar's range and value
    int interval = 0;               // a timer's interval in milliseconds
    const char* pointer = nullptr;  // the mouse pointer: "cross" or a picture resource name
    int borderWidth = 1;            // a line's or shape's pen, in pixels
    // What assistive technology hears (Accessible.h). A control is named by `says`, else by the
    // caption of its `label`, else by its caption or tooltip; `about` describes a picture as a graphic.
    const char* says = nullptr;
    const char* about = nullptr;
    const char* label = nullptr;    // the label beside the control that names it
    const char* readout = nullptr;  // the label that shows a scroll bar's value
};

struct MenuRow {
    const char* name;
    const char* parent;  // null for a menu of the menu bar
    const char* caption;
    const char* shortcut = nullptr;  // e.g. "F9"
    unsigned flags = 0;              // Disabled, Checked
};

// Builds the rows onto the form in order, then stacks them: windowless controls in the order of the
// table, earlier above later, and the windowed ones above them all.
void build(Form& form, std::span<const ControlRow> controls, std::span<const MenuRow> menus = {});

// The mouse pointer of a control: "cross" for a crosshair, or one of the pointer pictures.
void setPointer(QWidget& widget, const char* pointer);

}  // namespace toolkit
