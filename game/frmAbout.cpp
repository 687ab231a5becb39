// The About window: its layout, its cues, the pause it puts on the game window, and the links, which
// reach the desktop's URL handler as well-formed URLs and never as a command line.
#include "game/frmAbout.h"

#include "game/Form1.h"
#include "game/Module1.h"
#include "game/Settings.h"
#include "toolkit/Controls.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"

#include <QDesktopServices>
#include <utility>

namespace rinkulo {

using namespace toolkit;

namespace {

constexpr int windowBlue = 0xFFC0C0;
constexpr int contactPink = 0x8080FF;
constexpr int blue = 0xFF0000;

// Windowless controls first, topmost first: the contact labels lie on the backdrop Shape1.
// clang-format off
constexpr ControlRow rows[] = {
    {.name = "Label4",  .kind = Kind::Label, .left = 360,  .top = 2280, .width = 4575, .height = 615,  .caption = "Thornquay's LTD", .font = comic(18), .back = windowBlue, .fore = 0x800000, .flags = Centred},
    {.name = "Me",      .kind = Kind::Image, .left = 5280, .top = 840,  .width = 1755, .height = 2280, .flags = Stretched | Bordered, .picture = "about_me", .says = "Author's photo"},
    {.name = "website", .kind = Kind::Label, .left = 360,  .top = 3960, .width = 2295, .height = 495,  .caption = "My Website:", .font = comic(18, Bold), .back = contactPink, .fore = blue},
    {.name = "Email",   .kind = Kind::Label, .left = 600,  .top = 3360, .width = 2055, .height = 495,  .caption = "E-Mail me:", .font = comic(18, Bold), .back = contactPink, .fore = blue},
    {.name = "Label3",  .kind = Kind::Label, .left = 360,  .top = 1680, .width = 4575, .height = 615,  .caption = "Copyright 1996-2002", .font = comic(18), .back = windowBlue, .fore = blue, .flags = Centred},
    {.name = "Label1",  .kind = Kind::Label, .left = 240,  .top = 360,  .width = 5175, .height = 375,  .caption = "Dizzlewick's Rinkulo Game", .font = comic(14.25, Bold), .back = windowBlue, .flags = Centred},
    {.name = "Shape1",  .kind = Kind::Rectangle, .left = 240, .top = 3240, .width = 4695, .height = 1455, .back = contactPink, .fill = contactPink, .flags = Filled},

    {.name = "Text1",     .kind = Kind::TextBox, .left = 1680, .top = 1080, .width = 2175, .height = 375, .caption = "Version 4.37a", .font = comic(11.25, Bold), .back = 0x80FFFF, .fore = 0x0000C0, .flags = Centred | Locked, .says = "Version"},
    {.name = "Emailme",   .kind = Kind::Button,  .left = 2760, .top = 3480, .width = 1935, .height = 375, .caption = "Send me an E-mail", .back = 0x80C0FF, .tip = "Send an E-mail to Me"},
    {.name = "Mywebsite", .kind = Kind::Button,  .left = 2760, .top = 4080, .width = 1935, .height = 375, .caption = "Click here to visit my site", .back = 0x00FF00, .tip = "Click here to visit my site"},
    {.name = "ok",        .kind = Kind::Button,  .left = 5760, .top = 4200, .width = 975,  .height = 375, .caption = "OK", .back = 0xC0C0FF, .flags = DefaultButton},
};
// clang-format on

constexpr double clientWidth = 7185;
constexpr double clientHeight = 4815;

// Width and Height of a form are its outer size, so the frame is added to the client area.
FormDesign aboutDesign()
{
    return aroundClientArea({.name = frmAbout::formName,
                             .caption = "About Pomella",
                             .border = Border::FixedSingle,
                             .start = StartPosition::CentreOwner,
                             .back = windowBlue,
                             .closeBox = CloseBox::Hidden,
                             .focus = FocusRule::KeepsFocus,
                             .inTaskbar = false,
                             .icon = ":/assets/pictures/icon_about.png"},
                            clientWidth, clientHeight);
}

UrlOpener& urlOpener()
{
    static UrlOpener opener;
    return opener;
}

// Only mail and web links leave the program, and only as whole URLs.
bool isAllowedLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return false;
}

// The result of the launch is ignored: with no handler registered the window simply stays as it is.
void openLink(const QUrl& url)
{
    if (!isAllowedLink(url))
        return;
    if (const UrlOpener& opener = urlOpener())
        opener(url);
    else
        QDesktopServices::openUrl(url);
}

QUrl mailLink()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Set as decoded text, the address is encoded whole: a '?', '#' or space in it stays part of the
    // address and can add no header, fragment or argument.
    url.setPath(settings::mailAddress.trimmed(), QUrl::DecodedMode);
    return url;
}

QUrl webLink()
{
    // A malformed address opens nothing rather than something the handler would have to guess at.
    return QUrl(settings::webPageAddress.trimmed(), QUrl::StrictMode);
}

}  // namespace

std::span<const ControlRow> frmAboutControls()
{
    return rows;
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    return std::exchange(urlOpener(), std::move(opener));
}

frmAbout::frmAbout() : Form(aboutDesign())
{
    // The window has no system menu either, only its caption.
    setWindowFlag(Qt::WindowSystemMenuHint, false);
    build(*this, frmAboutControls());
    connect(&ctl<Image>("Me"), &Control::MouseMove, this, &frmAbout::Me_MouseMove);
    connect(&ctl<Image>("Me"), &Control::Click, this, &frmAbout::Me_Click);
    connect(&ctl<CommandButton>("ok"), &Control::MouseMove, this, &frmAbout::ok_MouseMove);
    connect(&ctl<CommandButton>("ok"), &Control::Click, this, &frmAbout::ok_Click);
    connect(&ctl<CommandButton>("Emailme"), &Control::Click, this, &frmAbout::Emailme_Click);
    connect(&ctl<Label>("Email"), &Control::Click, this, &frmAbout::Email_Click);
    connect(&ctl<CommandButton>("Mywebsite"), &Control::Click, this, &frmAbout::Mywebsite_Click);
}

void frmAbout::Form_Load()
{
    if (Form1* game = Forms::find<Form1>())
        game->freezeForAbout();
    PlaySoundFile("sounds\\ifart.wav");
}

void frmAbout::Form_Deactivate()
{
    takeFocusBack();
}

void frmAbout::Me_MouseMove(int, int, float, float)
{
    PlaySoundFile("sounds\\slave.wav");
}

void frmAbout::Me_Click()
{
    PlaySoundFile("sounds\\baz.wav");
}

void frmAbout::ok_MouseMove(int, int, float, float)
{
    PlaySoundFile("sounds\\unfair.wav");
}

// The match stays frozen: Start begins a new one.
void frmAbout::ok_Click()
{
    if (Form1* game = Forms::find<Form1>())
        game->readyAfterAbout();
    Forms::unload(this);
}

void frmAbout::Emailme_Click()
{
    openLink(mailLink());
}

void frmAbout::Email_Click()
{
    openLink(mailLink());
}

void frmAbout::Mywebsite_Click()
{
    openLink(webLink());
}

}  // namespace rinkulo
