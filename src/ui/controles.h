#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QWidget;

namespace onde {

// A titled group of radio buttons, with one index for the selected item (-1 for none).
// Click is emitted whenever the selection changes, by the user or by the program, as the
// handlers of the window expect.
class GroupeRadio : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupeRadio(QWidget* parent = nullptr);

    // The radio buttons a form put in the box become its items, in the form's order, the
    // one ticked there selected: the box exists before them.
    void Regrouper();

    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
    QString ItemText(int index) const;

signals:
    void Click();

private:
    QButtonGroup* m_groupe;
    int m_index = -1;
};

// A picture that reacts to a click.
class ImageCliquable : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* evenement) override;
};

// A drop-down list that a screen reader names by the label that has it as its buddy, as
// it names a text box: Qt's own names a list by its value on Linux. Not editable.
class ListeNommee : public QComboBox {
    Q_OBJECT
public:
    explicit ListeNommee(QWidget* parent = nullptr);
};

// The extraction dialog: set up before each use, then Execute.
class DialogueOuvrir {
public:
    QString Title;
    QString Filter;      // "Description|*.csv|..." pairs
    int FilterIndex = 1; // one-based
    QString InitialDir;
    QString FileName; // the confirmed file, full path
    bool Execute(QWidget* parent);
};

// The book dialog.
class DialogueEnregistrer {
public:
    QString Title;
    QString Filter;
    int FilterIndex = 1; // one-based
    QString DefaultExt;  // without dot, added to a name typed without extension
    QString InitialDir;
    QString FileName;
    bool Execute(QWidget* parent);
};

} // namespace onde
