#pragma once
// The login window: the player's nickname and character. It keeps nothing of its own: the nickname
// goes straight into the game window's name label and the character is the one player picture
// shown there; Close puts the game window into its ready state.

#include "game/Roster.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"

#include <vector>

namespace rinkulo {

class frmLogin : public toolkit::Form {
    Q_OBJECT

public:
    static constexpr const char* formName = "frmLogin";
    frmLogin();

    void Form_Activate() override;
    void Form_Deactivate() override;

    // Handlers.
    void txtUserName_KeyPress(int& KeyAscii);
    void txtUserName_Change();
    void cmdOK_Click();
    void CmdClose_Click();
    // The Click shared by the sixteen login pictures.
    void loginPicture_Click(const Character& who);

private:
    struct LoginPicture {
        const Character* who;
        toolkit::Image* image;
    };

    void connectHandlers();
    bool isNameValid() const;

    bool layoutBuilt;  // built before the references below are bound to their controls
    toolkit::TextBox& txtUserName;
    toolkit::Label& UName;
    toolkit::Label& invalid;
    toolkit::Label& Choose;
    toolkit::CommandButton& cmdOK;
    toolkit::CommandButton& CmdClose;
    std::vector<LoginPicture> loginPictures;
};

}  // namespace rinkulo
