// The login window's handlers: the nickname's key filter and mirroring, Apply and Close with their
// checks, the sixteen login pictures, and the activation that shows the last nickname and character.
#include "game/frmLogin.h"

#include "game/Form1.h"
#include "game/Module1.h"
#include "game/frmLoginLayout.h"

#include <QFocusEvent>

namespace rinkulo {

using namespace toolkit;

namespace {

constexpr int nameLimit = 15;

// The window opens with the top left of its client area at 5355, 3270 on the screen and a client
// area of 4230 x 4035; the form's own place and size include the frame around it.
FormDesign loginDesign()
{
    return aroundClientArea({.name = frmLogin::formName,
                             .caption = "Login As",
                             .border = Border::FixedDialog,
                             .start = StartPosition::Manual,
                             .back = 0xFFC0C0,
                             .focus = FocusRule::KeepsFocus,
                             .inTaskbar = false,
                             .icon = ":/assets/pictures/icon_login.png"},
                            4230, 4035, 5355, 3270);
}

bool isNameCharacter(QChar c)
{
    const char16_t code = c.unicode();
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == ' ';
}

bool buildLogin(Form& form)
{
    build(form, frmLoginControls());
    return true;
}

// A line edit drops its selection when another control takes the focus; the name box keeps it on
// show, as it does when the whole window loses the focus.
class KeepSelectionShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() == Qt::ActiveWindowFocusReason || focus->reason() == Qt::PopupFocusReason)
            return false;
        QFocusEvent kept(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        watched->event(&kept);
        return true;
    }
};

}  // namespace

frmLogin::frmLogin()
    : Form(loginDesign()), layoutBuilt(buildLogin(*this)), txtUserName(ctl<TextBox>("txtUserName")),
      UName(ctl<Label>("UName")), invalid(ctl<Label>("invalid")), Choose(ctl<Label>("Choose")),
      cmdOK(ctl<CommandButton>("cmdOK")), CmdClose(ctl<CommandButton>("CmdClose"))
{
    for (const Character& who : roster())
        if (who.login)
            loginPictures.push_back({&who, &ctl<Image>(controlName(who.login))});
    // Pasted or dropped text is held to the same letters and spaces as typed keys.
    txtUserName.setInputFilter(isNameCharacter);
    txtUserName.lineEdit()->installEventFilter(new KeepSelectionShown(this));
    connectHandlers();
}

void frmLogin::connectHandlers()
{
    connect(&txtUserName, &TextBox::KeyPress, this, &frmLogin::txtUserName_KeyPress);
    connect(&txtUserName, &TextBox::Change, this, &frmLogin::txtUserName_Change);
    connect(&cmdOK, &Control::Click, this, &frmLogin::cmdOK_Click);
    connect(&CmdClose, &Control::Click, this, &frmLogin::CmdClose_Click);
    for (const LoginPicture& picture : loginPictures) {
        const Character* who = picture.who;
        connect(picture.image, &Control::Click, this, [this, who] { loginPicture_Click(*who); });
    }
}

// Window events.

void frmLogin::Form_Activate()
{
    txtUserName.setFocus();
    Form1* game = Forms::find<Form1>();
    if (game)
        txtUserName.setText(game->nickname());
    UName.setCaption(txtUserName.text());
    if (!game)
        return;
    for (const LoginPicture& picture : loginPictures)
        if (game->shows(*picture.who, Side::Player))
            picture.image->place(characterBox.left, characterBox.top, picture.image->width_(),
                                 picture.image->height_());
}

// While this window is open the game window cannot keep the focus.
void frmLogin::Form_Deactivate()
{
    takeFocusBack();
}

// The nickname.

void frmLogin::txtUserName_KeyPress(int& KeyAscii)
{
    constexpr int backspace = 8;
    if (KeyAscii != backspace && !isNameCharacter(QChar(KeyAscii)))
        KeyAscii = 0;
}

void frmLogin::txtUserName_Change()
{
    UName.setCaption(txtUserName.text());
    if (Form1* game = Forms::find<Form1>())
        game->setNickname(txtUserName.text());
    txtUserName.setMaxLength(nameLimit);
}

// Only an empty name and a single space are refused; the name is used as typed, spaces and all.
bool frmLogin::isNameValid() const
{
    const QString name = txtUserName.text();
    return name != QLatin1String("") && name != QLatin1String(" ");
}

void frmLogin::cmdOK_Click()
{
    if (!isNameValid()) {
        invalid.setShown(true);
        PlaySoundFile("sounds\\Names.wav");
        return;
    }
    invalid.setShown(false);
    CmdClose.setShown(true);
    cmdOK.setShown(false);
}

// Both checks always run: a chosen character readies the game window even when the name keeps
// this window open, and only the name decides whether it closes.
void frmLogin::CmdClose_Click()
{
    Form1* game = Forms::find<Form1>();
    bool chosen = false;
    if (game)
        for (const LoginPicture& picture : loginPictures)
            chosen = chosen || game->shows(*picture.who, Side::Player);
    if (chosen) {
        Choose.setShown(false);
        game->readyAfterLogin();
    } else {
        Choose.setShown(true);
    }

    if (isNameValid()) {
        PlaySoundFile("sounds\\Get Ready to Rumble.wav");
        Forms::unload(this);
        return;
    }
    invalid.setShown(true);
    PlaySoundFile("sounds\\Names.wav");
    CmdClose.setShown(false);
    cmdOK.setShown(true);
}

// The character.

void frmLogin::loginPicture_Click(const Character& who)
{
    if (who.loginCue)
        PlaySoundFile(who.loginCue);
    if (Form1* game = Forms::find<Form1>())
        game->showPlayer(who);
    for (const LoginPicture& picture : loginPictures) {
        const Spot at = picture.who == &who ? characterBox : picture.who->loginHome;
        picture.image->place(at.left, at.top, picture.image->width_(), picture.image->height_());
    }
}

}  // namespace rinkulo
