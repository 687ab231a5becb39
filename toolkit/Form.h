#pragma once
// A form: one top-level window with its controls, its place and size in twips, and its Load, Activate,
// Deactivate and Unload events. The registry in Forms.h (included here, as every form is reached
// through it) creates it when first shown and destroys it when unloaded.

#include "toolkit/Control.h"
#include "toolkit/Forms.h"

#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace toolkit {

class MenuItem;

enum class Border { FixedDialog, FixedSingle, None };
enum class StartPosition { CentreScreen, CentreOwner, Manual };
enum class CloseBox { Shown, Hidden };
enum class FocusRule { Normal, KeepsFocus };
enum WindowStateValue { Normal = 0, Minimized = 1, Maximized = 2 };

struct FormDesign {
    const char* name;
    const char* caption;
    Scale scale = Scale::Twips;
    Border border = Border::FixedDialog;
    StartPosition start = StartPosition::CentreScreen;
    double left = 0, top = 0;      // screen position in twips, for a manual start
    double width = 0, height = 0;  // outer size in twips
    int back = -1;                 // 0x00BBGGRR; -1 keeps the style's own colour
    CloseBox closeBox = CloseBox::Shown;
    FocusRule focus = FocusRule::Normal;
    bool inTaskbar = true;
    const char* icon = nullptr;  // a picture resource
};

// The design with its outer place and size worked out from its client area: the client area's top
// left at (left, top) on the screen (used by a manual start) and its size, inside the border's frame.
FormDesign aroundClientArea(FormDesign design, double width, double height, double left = 0, double top = 0);

class Form : public QWidget, public Container {
    Q_OBJECT
    Q_PROPERTY(double Left READ left WRITE setLeft)
    Q_PROPERTY(double Top READ top WRITE setTop)
    Q_PROPERTY(double Width READ outerWidth WRITE setOuterWidth)
    Q_PROPERTY(double Height READ outerHeight WRITE setOuterHeight)
    Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int WindowState READ windowStateValue WRITE setWindowStateValue)
    Q_PROPERTY(int ScaleMode READ scaleMode)

public:
    explicit Form(const FormDesign& design);
    ~Form() override;

    Scale scale() const override { return formScale; }
    QWidget* surface() override { return this; }
    QPoint origin() const override { return clientOrigin; }

    double left() const;
    double top() const;
    void setLeft(double twips);
    void setTop(double twips);
    // Moves the window, keeping its size (twips, screen coordinates of the outer frame).
    void moveTo(double leftTwips, double topTwips);
    float outerWidth() const { return widthTwips; }
    float outerHeight() const { return heightTwips; }
    void setOuterWidth(double twips);
    void setOuterHeight(double twips);
    int backColor() const { return back; }
    void setBackColor(int bgr);
    int windowStateValue() const;
    void setWindowStateValue(int state);
    int scaleMode() const { return int(formScale); }

    // A control or menu item of this form by name ("Mullo(4)" for a member of an array). A name the
    // form lacks, or a control of another kind, stops the program with both names, in every build.
    template <class T>
    T& ctl(const QString& name) const
    {
        T* found = findChild<T*>(name);
        if (!found)
            missingControl(name);
        return *found;
    }

    // The menu bar, made on first use; it takes the top of the client area, as a window's menu does.
    QMenuBar* menus();
    // Where the client area starts inside the widget, for a form that draws its own title bar.
    void setClientOrigin(QPoint pixels);
    // The button that Enter presses while it is shown.
    void setDefaultButton(Control* button) { defaultButton = button; }
    Control* defaultControl() const { return defaultButton; }

    // Makes this form the active one (the form's SetFocus).
    void takeFocus();
    // Called from the Deactivate of a form that keeps the focus: takes it back unless the form that
    // became active keeps the focus itself, so two such forms never hand it to each other without end.
    void takeFocusBack();
    bool keepsFocus() const { return focusRule == FocusRule::KeepsFocus; }

    virtual void Form_Load() { }
    virtual void Form_Activate() { }
    virtual void Form_Deactivate() { }
    virtual void Form_Unload() { }

    // The nominal frame the window system draws around a form of each border, in pixels.
    static QMargins frameOf(Border border);

signals:
    void Click();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[noreturn]] void missingControl(const QString& name) const;
    friend class Forms;
    void applySize();
    void placeOnFirstShow();
    void orderTabs();
    void focusFirstControl();
    void emitMouse(QMouseEvent* event, void (Form::*signal)(int, int, float, float));

    Scale formScale;
    Border border;
    StartPosition start;
    FocusRule focusRule;
    CloseBox closeBox;
    float widthTwips, heightTwips;
    double startLeft, startTop;
    int back = 0;
    QPoint clientOrigin;
    QMenuBar* menuBar = nullptr;
    QPointer<Control> defaultButton;
    QList<QPointer<QWidget>> firstFocusCandidates;
    bool placed = false;
    bool tabsOrdered = false;
    bool unloading = false;
};

}  // namespace toolkit
