#include "controles.h"

#include "dialogues.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QKeySequence>
#include <QMouseEvent>
#include <QRadioButton>

namespace onde {

namespace {

// What a screen reader reads of a ListeNommee: Qt's list, named by its label.
class AccesListeNommee : public QAccessibleWidget {
public:
    explicit AccesListeNommee(QComboBox* liste) : QAccessibleWidget(liste, QAccessible::ComboBox) {}

    QString text(QAccessible::Text genre) const override {
        switch (genre) {
        case QAccessible::Name: {
            // the label's words, without its mnemonic mark (taken off by Qt) nor its colon
            QString nom = QAccessibleWidget::text(genre).trimmed();
            if (nom.endsWith(u':'))
                nom.chop(1);
            return nom.trimmed();
        }
        case QAccessible::Value:
            return liste()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(genre);
        }
    }

    // its one child, the list that drops down, as Qt's own list has it
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(liste()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* enfant) const override {
        return enfant && enfant->object() == liste()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QString localizedActionDescription(const QString& action) const override {
        return actionNames().contains(action) ? QStringLiteral("Ouvrir la liste") : QString();
    }
    void doAction(const QString& action) override {
        if (!actionNames().contains(action))
            return;
        if (liste()->view()->isVisible())
            liste()->hidePopup();
        else
            liste()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* liste() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* FabriqueAcces(const QString& classe, QObject* objet) {
    if (classe == QLatin1String(ListeNommee::staticMetaObject.className()))
        if (auto* liste = qobject_cast<ListeNommee*>(objet))
            return new AccesListeNommee(liste);
    return nullptr;
}

} // namespace

ListeNommee::ListeNommee(QWidget* parent) : QComboBox(parent) {
    static const bool installee = [] {
        QAccessible::installFactory(&FabriqueAcces);
        return true;
    }();
    Q_UNUSED(installee);
}

GroupeRadio::GroupeRadio(QWidget* parent) : QGroupBox(parent), m_groupe(new QButtonGroup(this)) {
    connect(m_groupe, &QButtonGroup::idToggled, this, [this](int id, bool coche) {
        if (coche && id != m_index) {
            m_index = id;
            emit Click();
        }
    });
}

void GroupeRadio::Regrouper() {
    for (QRadioButton* bouton : findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (!m_groupe->buttons().contains(bouton))
            m_groupe->addButton(bouton, Count());
    m_index = m_groupe->checkedId();
}

int GroupeRadio::ItemIndex() const {
    return m_index;
}

void GroupeRadio::SetItemIndex(int index) {
    if (index < 0 || index >= Count()) {
        // No item selected: an exclusive group cannot uncheck its last button.
        const bool change = m_index != -1;
        m_index = -1;
        m_groupe->setExclusive(false);
        for (QAbstractButton* bouton : m_groupe->buttons())
            bouton->setChecked(false);
        m_groupe->setExclusive(true);
        if (change)
            emit Click();
        return;
    }
    m_groupe->button(index)->setChecked(true);
}

int GroupeRadio::Count() const {
    return m_groupe->buttons().size();
}

QString GroupeRadio::ItemText(int index) const {
    QAbstractButton* bouton = m_groupe->button(index);
    // the caption without its mnemonic mark
    return bouton ? QString(bouton->text()).remove(QLatin1Char('&')) : QString();
}

void ImageCliquable::mouseReleaseEvent(QMouseEvent* evenement) {
    if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()))
        emit Click();
    QLabel::mouseReleaseEvent(evenement);
}

bool DialogueOuvrir::Execute(QWidget* parent) {
    const QString chemin = Dialogues::OuvrirFichier(parent, Title, InitialDir, Filter, FilterIndex);
    if (chemin.isEmpty())
        return false;
    FileName = chemin;
    return true;
}

bool DialogueEnregistrer::Execute(QWidget* parent) {
    const QString chemin = Dialogues::EnregistrerFichier(parent, Title, InitialDir, FileName,
                                                         Filter, FilterIndex, DefaultExt);
    if (chemin.isEmpty())
        return false;
    FileName = chemin;
    return true;
}

} // namespace onde
