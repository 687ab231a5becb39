#pragma once
// What every layout table must hold, checked over the form built from it: each control found by one
// name (a control array's members by one name and distinct indexes), each placed inside its form's
// client area or its picture box unless it is a picture waiting wholly out of sight, and the handlers
// bound as the form's code asks.

#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <span>

namespace layoutcheck {

inline QString nameOf(const char* name, int index)
{
    const QString base = QString::fromLatin1(name);
    return index >= 0 ? QStringLiteral("%1(%2)").arg(base).arg(index) : base;
}

struct Table {
    toolkit::Form& form;  // built from the rows below, its handlers bound
    std::span<const toolkit::ControlRow> controls;
    std::span<const toolkit::MenuRow> menus = {};
    // The form's client area in its pixels; empty for the form's surface below its origin.
    QRectF client = {};
    // The pictures that wait out of sight until a handler brings one in: each lies wholly outside.
    std::function<bool(const QString& name)> parked = [](const QString&) { return false; };
};

// Where a control lies on its container's surface, in pixels: a line as the box between its ends.
inline QRectF placeOf(const toolkit::Control& control)
{
    toolkit::Container& container = control.container();
    const double unit = toolkit::pixelsPerUnit(container.scale());
    const QPointF origin = container.origin();
    if (qobject_cast<const toolkit::Line*>(&control)) {
        const QPointF one(control.property("X1").toDouble(), control.property("Y1").toDouble());
        const QPointF other(control.property("X2").toDouble(), control.property("Y2").toDouble());
        return QRectF(origin + one * unit, origin + other * unit).normalized();
    }
    return {origin + QPointF(control.left(), control.top()) * unit, QSizeF(control.width_(), control.height_()) * unit};
}

// Inside, edges included, to a hundredth of a pixel (the game window's centimetres are not whole).
inline bool within(const QRectF& inner, const QRectF& outer)
{
    constexpr double slack = 0.01;
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack
        && inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

inline void expectNamesUnique(const Table& table)
{
    QSet<QString> seen;
    QHash<QString, int> indexOfName;  // -1 for a single control, else that of a member
    for (const toolkit::ControlRow& row : table.controls) {
        const QString name = nameOf(row.name, row.index);
        EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " is in the table twice";
        seen.insert(name);
        const QString base = QString::fromLatin1(row.name);
        if (indexOfName.contains(base)) {
            EXPECT_EQ(indexOfName[base] < 0, row.index < 0)
                << base.toStdString() << " is both a single control and a control array";
        }
        indexOfName.insert(base, row.index);
    }
    for (const toolkit::MenuRow& row : table.menus) {
        const QString name = QString::fromLatin1(row.name);
        EXPECT_FALSE(seen.contains(name) || indexOfName.contains(name))
            << name.toStdString() << " names a menu item and another control";
        seen.insert(name);
    }
    // Whatever the form's code adds beside its table takes no name of the table either.
    for (const QString& name : std::as_const(seen))
        EXPECT_EQ(table.form.findChildren<QObject*>(name).size(), 1) << name.toStdString();
}

inline void expectPlacesInside(const Table& table)
{
    toolkit::Form& form = table.form;
    const QRectF client = !table.client.isEmpty()
        ? table.client
        : QRectF(QPointF(form.origin()), QSizeF(form.size()) - QSizeF(form.origin().x(), form.origin().y()));
    for (const toolkit::ControlRow& row : table.controls) {
        if (row.kind == toolkit::Kind::Timer)
            continue;
        const QString name = nameOf(row.name, row.index);
        SCOPED_TRACE(name.toStdString());
        const auto* control = form.findChild<toolkit::Control*>(name);
        ASSERT_TRUE(control);
        QRectF area = client;
        if (row.kind == toolkit::Kind::Line) {
            // A rule across the window is written to its outer edge, as far as the frame: only the
            // client area's part of it is drawn.
            area.setSize(
                area.size().expandedTo(QSizeF(form.outerWidth(), form.outerHeight()) / toolkit::twipsPerPixel));
        }
        if (row.in) {
            const auto* box = form.findChild<toolkit::PictureBox*>(QString::fromLatin1(row.in));
            ASSERT_TRUE(box) << "lies in " << row.in << ", which is no picture box of the form";
            EXPECT_EQ(&control->container(), static_cast<const toolkit::Container*>(box));
            area = QRectF(QPointF(), QSizeF(box->size()));
        } else {
            EXPECT_EQ(&control->container(), static_cast<const toolkit::Container*>(&form));
        }
        const QRectF place = placeOf(*control);
        if (table.parked(name)) {
            EXPECT_FALSE(place.intersects(area)) << "a waiting picture lies partly in sight";
        } else {
            EXPECT_TRUE(within(place, area))
                << "lies at " << place.left() << ", " << place.top() << ", " << place.right() << ", " << place.bottom()
                << " (pixels), outside " << area.right() << " x " << area.bottom();
        }
    }
}

// The form's constructor has bound every handler by its control's name, or the program would have
// stopped naming both. What is left to see: no command button is left without its Click, and the members
// of a control array share their handler, as one handler given the index serves them all.
inline void expectHandlersBound(const Table& table)
{
    QHash<QString, bool> arrayClicks;
    for (const toolkit::ControlRow& row : table.controls) {
        if (row.kind == toolkit::Kind::Timer)
            continue;
        const QString name = nameOf(row.name, row.index);
        const auto* control = table.form.findChild<toolkit::Control*>(name);
        ASSERT_TRUE(control) << name.toStdString();
        if (row.kind == toolkit::Kind::Button) {
            EXPECT_TRUE(control->raisesClick()) << name.toStdString() << " clicks to no handler";
        }
        if (row.index < 0)
            continue;
        const QString base = QString::fromLatin1(row.name);
        if (arrayClicks.contains(base)) {
            EXPECT_EQ(control->raisesClick(), arrayClicks[base])
                << name.toStdString() << " and the rest of its array differ in their Click handler";
        } else {
            arrayClicks.insert(base, control->raisesClick());
        }
    }
}

inline void expectTableHolds(const Table& table)
{
    SCOPED_TRACE(table.form.objectName().toStdString());
    expectNamesUnique(table);
    expectPlacesInside(table);
    expectHandlersBound(table);
}

}  // namespace layoutcheck
