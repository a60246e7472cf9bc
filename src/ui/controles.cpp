#include "controles.h"

#include "dialogues.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMouseEvent>
#include <QRadioButton>

namespace onde {

GroupeRadio::GroupeRadio(const QString& nom, const QString& titre, const QStringList& elements,
                         QWidget* parent)
    : QGroupBox(titre, parent), m_groupe(new QButtonGroup(this)) {
    setObjectName(nom);
    auto* grille = new QGridLayout(this);
    grille->setContentsMargins(8, 2, 8, 2);
    grille->setVerticalSpacing(0);
    const int colonnes = 2;
    for (int i = 0; i < elements.size(); ++i) {
        auto* bouton = new QRadioButton(elements[i], this);
        bouton->setObjectName(nom + QString::number(i));
        m_groupe->addButton(bouton, i);
        grille->addWidget(bouton, i / colonnes, i % colonnes);
    }
    connect(m_groupe, &QButtonGroup::idToggled, this, [this](int id, bool coche) {
        if (coche && id != m_index) {
            m_index = id;
            emit Click();
        }
    });
}

int GroupeRadio::ItemIndex() const {
    return m_index;
}

void GroupeRadio::SetItemIndex(int index) {
    if (index < 0 || index >= Count()) {
        // No item selected: an exclusive group cannot uncheck its last button.
        m_index = -1;
        m_groupe->setExclusive(false);
        for (QAbstractButton* bouton : m_groupe->buttons())
            bouton->setChecked(false);
        m_groupe->setExclusive(true);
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
