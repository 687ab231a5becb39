#pragma once
// The player window's Open dialog control.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace tunebox {

// The Open dialog `Cd1`. Filter is written as "description|patterns" pairs with patterns separated
// by ';'; FileName keeps the last path chosen, "" until one is.
class OpenDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Filter READ filter WRITE setFilter)
    Q_PROPERTY(QString FileName READ fileName)

public:
    explicit OpenDialog(QWidget* owner);
    QString filter() const { return filterText; }
    void setFilter(const QString& value) { filterText = value; }
    QString fileName() const { return chosen; }
    // The path chosen as the system spells it.
    QByteArray filePath() const;
    // Shows the dialog, modal, and returns once it is closed.
    Q_INVOKABLE void ShowOpen();

    // The dialog's entries for a filter string: "Music(*.mp3;*.wav)|*.mp3;*.wav" gives
    // "Music (*.mp3 *.wav)".
    static QStringList nameFilters(const QString& filter);

private:
    QWidget* owner;
    QString filterText;
    QString chosen;
};

}  // namespace tunebox
