#pragma once
// A test fixture that records every cue the program asks for and unloads every form afterwards, so
// each test starts from a program that has not started yet.

#include "toolkit/Form.h"
#include "toolkit/Forms.h"
#include "toolkit/sound.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolkit::observeCues([this](const std::string& path) { cues.push_back(path); });
    }

    void TearDown() override
    {
        toolkit::observeCues({});
        for (toolkit::Form* form : toolkit::Forms::loaded())
            toolkit::Forms::unload(form);
        settle();
    }

    // Lets queued events run and unloaded forms be deleted.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class T>
    static T& control(toolkit::Form& form, const char* name)
    {
        return form.ctl<T>(QString::fromLatin1(name));
    }

    static QVariant property(toolkit::Form& form, const char* name, const char* property)
    {
        QObject* object = form.findChild<QObject*>(QString::fromLatin1(name));
        return object ? object->property(property) : QVariant();
    }

    std::vector<std::string> cues;
};
