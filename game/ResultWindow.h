#pragma once
// What the two result windows share: the Load that ends the match on the game window, the Activate
// that shows both characters, focus keeping, and the match reset on Close and on Unload. Win and
// loose differ only in their look and in the rules below.

#include "game/Roster.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"

#include <QHash>
#include <vector>

namespace rinkulo {

struct ResultRules {
    double height;    // outer height set on Load, twips
    Side loser;       // the flame goes on this side's row of the game window
    const char* cue;  // the result's own cue, unless the loser has a defeat cue of its own
};

class ResultWindow : public toolkit::Form {
    Q_OBJECT

public:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload() override;
    void Close_Click();

    // This window's copy of a character picture.
    toolkit::Image* picture(const PictureRef& ref) const;

protected:
    ResultWindow(const toolkit::FormDesign& design, const std::vector<toolkit::ControlRow>& controls,
                 const ResultRules& rules);

private:
    void matchReset();

    const ResultRules& rules;
    bool layoutBuilt;  // built before the references below are bound to their controls
    toolkit::Label& Names;
    QHash<QString, toolkit::Image*> pictures;
};

}  // namespace rinkulo
