#pragma once
// The About window: title, version, maker, a picture that answers the mouse, and the mail and web
// links. Opening it freezes a running match; its OK leaves the game window ready for a new one.

#include "toolkit/Form.h"
#include "toolkit/Layout.h"

#include <QUrl>
#include <functional>
#include <span>

namespace rinkulo {

// Hands a link to whatever opens it; true when something took it.
using UrlOpener = std::function<bool(const QUrl&)>;

// Replaces the function the links are opened with (the desktop's URL handler by default), so a test
// can see the links without launching anything; an empty function restores the default. Returns
// the opener it replaces.
UrlOpener setUrlOpener(UrlOpener opener);

// The window's layout table, windowless controls first, topmost first.
std::span<const toolkit::ControlRow> frmAboutControls();

class frmAbout : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "frmAbout";
    frmAbout();

    void Form_Load() override;
    void Form_Deactivate() override;

    // Handlers.
    void Me_MouseMove(int button, int shift, float x, float y);
    void Me_Click();
    void ok_MouseMove(int button, int shift, float x, float y);
    void ok_Click();
    void Emailme_Click();
    void Email_Click();
    void Mywebsite_Click();
};

}  // namespace rinkulo
