#pragma once
// The game window: the table with the puck and both paddles, the scoreboard, the Login, Start and
// Stop buttons, the match-length list, the skill bar, the fold-out options panel and the menus.
// Its tick drives the physics core; the rest of the match state lives in its controls. A match can
// be paused, by the player or by the game losing the focus, and resumed by the player.

#include "game/Roster.h"
#include "game/rink/Table.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/MenuItem.h"
#include "toolkit/Timer.h"

#include <QHash>

namespace rinkulo {

class Form1 : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "Form1";
    Form1();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

    // The picture of a character role on this window, e.g. {"Mullo", 4}.
    toolkit::Image* picture(const PictureRef& ref) const;
    bool isPictureShown(const PictureRef& ref) const;

    // What the other windows of the game read from this one and do to it. Each step of the match
    // flow they take lives here, once, with its writes in the order the flow gives them; no other
    // window names a control of this one.
    QString nickname() const;
    // The login window copies the name into the scoreboard as it is typed.
    void setNickname(const QString& name);
    // Whether the character's picture of that side is shown on the board.
    bool shows(const Character& character, Side side) const;
    // Shows the character's player picture at the player spot and hides the other player pictures.
    void showPlayer(const Character& character);
    // Close of the login window with a character chosen: Start is offered.
    void readyAfterLogin();
    // Load of a result window: the tick stops, the table is locked and the flame marks the loser.
    void freezeForResult(Side loser);
    // Close and Unload of a result window: scores back to 0 and Start offered again.
    void resetAfterResult();
    // Load of the About window: the tick stops where it is.
    void freezeForAbout();
    // OK of the About window: the frozen match is not resumed; Start begins a new one.
    void readyAfterAbout();
    // The physics state of the table, for the windows and tests that look at the match.
    rink::Table& table() { return rinkTable; }

    // A match is played from Start until Stop, its end or the About window's Load. Paused, its motion
    // stands still while the tick runs on; only the player resumes it.
    bool inMatch() const;
    bool isPaused() const { return paused; }
    void pause();
    void resume();

    // Handlers.
    void List1_Click();
    void cpu_Change();
    void entername_Click();
    void Names_Click();
    void Gameset_Click();
    void Sound_Click();
    void Sound2_Click();
    void startme_Click();
    void Stopme_Click();
    void About_Click();
    void Bye_Click();
    void Timer1_Timer();
    void Picture1_MouseMove(int button, int shift, float x, float y);
    void Free_Click();
    void Paddle_Click();
    void Combo1_Click();
    void Combo2_Click();
    void Combo3_Click();
    void Combo4_Click();
    void Mullo_Click(int index);
    void Obrin_Click(int index);
    void Tubric_Click(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectHandlers();
    // Pauses the match once no window of the game has the focus or this one is minimised.
    void pauseIfLeft();
    // Start takes the place of Stop.
    void offerStart();
    // Ends the program as Exit does: every window of the game is unloaded, this one first.
    void unloadAll();

    rink::Table rinkTable;
    QHash<QString, toolkit::Image*> pictures;
    bool layoutBuilt;  // built before the references below are bound to their controls
    bool paused = false;

    toolkit::PictureBox& Picture1;
    toolkit::Line& Line1;
    toolkit::Shape& paddle1;
    toolkit::Shape& paddle2;
    toolkit::Shape& puck;
    toolkit::ListBox& List1;
    toolkit::Label& no;
    toolkit::HScrollBar& cpu;
    toolkit::Label& skill;
    toolkit::CommandButton& entername;
    toolkit::CommandButton& startme;
    toolkit::CommandButton& Stopme;
    toolkit::Label& cheese;
    toolkit::Label& Computer;
    toolkit::ComboBox& Combo2;
    toolkit::Label& Scorered;
    toolkit::Label& Scoreblue;
    toolkit::CheckBox& Sound;
    toolkit::CheckBox& Free;
    toolkit::ComboBox& Combo1;
    toolkit::ComboBox& Combo3;
    toolkit::ComboBox& Combo4;
    toolkit::FormTimer& Timer1;
    toolkit::MenuItem& Help;
    toolkit::MenuItem& Names;
    toolkit::MenuItem& Gameset;
};

}  // namespace rinkulo
