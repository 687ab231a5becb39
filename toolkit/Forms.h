#pragma once
// The program-wide registry of loaded forms: each form a single instance reached by name, loaded on
// first show and gone once unloaded. It keeps the one active form, raises Deactivate on the old before
// Activate on the new, and ends the program when the last form is unloaded.

#include <QList>
#include <QString>

namespace toolkit {

class Form;

class Forms {
public:
    // The loaded form of that name, or null.
    static Form* find(const QString& name);
    template <class F>
    static F* find()
    {
        return dynamic_cast<F*>(find(QString::fromLatin1(F::formName)));
    }

    // Loads the form if it is not loaded (creating it and running its Load), shows it and makes it
    // active. Returns once Load and Activate have run.
    template <class F>
    static F& show()
    {
        F* form = find<F>();
        if (!form) {
            form = new F;
            add(form);
        }
        display(form);
        return *form;
    }
    // Loads the form without showing it.
    template <class F>
    static F& load()
    {
        F* form = find<F>();
        if (!form) {
            form = new F;
            add(form);
        }
        return *form;
    }

    // Runs the form's Unload and destroys it; nothing when it is not loaded.
    static void unload(Form* form);
    template <class F>
    static void unload()
    {
        unload(find<F>());
    }

    static Form* active();
    static QList<Form*> loaded();

    // Makes the form active: Deactivate of the previous one, then Activate of this one, unless the
    // previous one took the focus back in its Deactivate.
    static void activate(Form* form);

private:
    friend class Form;
    static void add(Form* form);
    // A form being destroyed leaves the registry, however it went.
    static void forget(Form* form);
    static void display(Form* form);
    static void platformActivated(Form* form);
};

}  // namespace toolkit
