#pragma once
// What assistive technology is told about the controls. The builder describes every control from
// its layout row: pictures and images that raise Click are push buttons whose Press raises it, scroll
// bars, lists, combo and text boxes are named by the label beside them, and a picture box can be a
// described graphic or a progress bar.

#include <QString>

#include <functional>
#include <span>

namespace toolkit {

class Control;
class Form;
class HScrollBar;
struct ControlRow;

// Lets the toolkit describe its own controls. Done before the first control is made: Qt keeps the
// description it first makes of a widget, also one made while the widget is being built.
void installAccessibleInterfaces();

// Names, roles and relations from the rows just built onto the form.
void describeControls(Form& form, std::span<const ControlRow> rows);

// A value an assistive technology reads off a control, in the terms its readout shows.
struct AccessibleValue {
    double current = 0, minimum = 0, maximum = 0;
    QString text;
};

// The ends of a scroll bar in the units its readout shows (0 to 100 for a volume bar running to 2500):
// assistive technology reads and sets the bar in those units.
void setReadoutRange(HScrollBar& bar, double minimum, double maximum);

// Makes a picture that raises Click a toggle button, checked while `checked` says so; call
// toggleStateChanged when it changes.
void setToggleState(Control& control, std::function<bool()> checked);
void toggleStateChanged(Control& control);

// Gives a picture box the role of a progress bar whose value `read` supplies when asked.
void setProgressValue(Control& control, std::function<AccessibleValue()> read);

}  // namespace toolkit
