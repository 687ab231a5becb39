// The registry of loaded forms: the order they were loaded in, the active one and the order they were
// active in, and the activations asked of the window system, whose stale reports it masks.
#include "toolkit/Forms.h"

#include "toolkit/Form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>

namespace toolkit {
namespace {

struct Registry {
    QList<Form*> forms;             // in the order they were loaded
    QList<QPointer<Form>> history;  // most recently active last
    QPointer<Form> activeForm;
    // An activation we asked the window system for; its own report of older activations is stale.
    QPointer<Form> requested;
    QElapsedTimer requestedAt;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The window system may refuse an activation; after this long our request no longer masks its reports.
constexpr qint64 requestMaskMs = 500;

}  // namespace

Form* Forms::find(const QString& name)
{
    for (Form* form : registry().forms)
        if (form->objectName() == name && !form->unloading)
            return form;
    return nullptr;
}

Form* Forms::active()
{
    return registry().activeForm;
}

QList<Form*> Forms::loaded()
{
    QList<Form*> forms;
    for (Form* form : registry().forms)
        if (!form->unloading)
            forms.append(form);
    return forms;
}

void Forms::add(Form* form)
{
    registry().forms.append(form);
    form->Form_Load();
}

void Forms::forget(Form* form)
{
    registry().forms.removeAll(form);
}

void Forms::display(Form* form)
{
    if (form->unloading)
        return;
    form->placeOnFirstShow();
    form->show();
    // The offscreen platform used by tests has no stacking to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        form->raise();
    activate(form);
}

void Forms::activate(Form* form)
{
    Registry& r = registry();
    if (!form || form->unloading)
        return;
    if (form->isVisible()) {
        r.requested = form;
        r.requestedAt.start();
        form->activateWindow();
    }
    if (r.activeForm == form)
        return;
    QPointer<Form> previous = r.activeForm;
    r.activeForm = form;
    r.history.removeAll(form);
    r.history.append(form);
    if (previous)
        previous->Form_Deactivate();
    if (r.activeForm == form && !form->unloading)
        form->Form_Activate();
}

void Forms::platformActivated(Form* form)
{
    Registry& r = registry();
    if (r.requested) {
        if (r.requested == form) {
            r.requested = nullptr;
            return;
        }
        if (r.requestedAt.elapsed() < requestMaskMs)
            return;
        r.requested = nullptr;
    }
    activate(form);
}

void Forms::unload(Form* form)
{
    Registry& r = registry();
    if (!form || form->unloading || !r.forms.contains(form))
        return;
    form->unloading = true;
    form->Form_Unload();
    form->hide();
    r.forms.removeAll(form);
    r.history.removeAll(form);
    form->deleteLater();
    if (r.activeForm == form) {
        r.activeForm = nullptr;
        // The most recently active form that is still open becomes active, as the window system would.
        for (auto it = r.history.crbegin(); it != r.history.crend(); ++it) {
            if (*it && (*it)->isVisible()) {
                activate(*it);
                break;
            }
        }
    }
    if (r.forms.isEmpty())
        QCoreApplication::quit();
}

}  // namespace toolkit
