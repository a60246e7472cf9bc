#include "dialogues.h"

#include "pilotage/identite.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QtDebug>

#include <utility>

namespace onde {

namespace {

bool g_test = false;
QQueue<QString> g_chemins;
// the file type a test's next save dialog keeps (0: the one proposed)
int g_prochainFiltre = 0;
QQueue<bool> g_reponses;
QQueue<QString> g_saisies;
QList<Dialogues::Trace> g_journal;
std::function<void(const Dialogues::Trace&)> g_pendant;
std::function<void(QDialog*)> g_quandAffiche;

// Lets a test read a real box or dialog once it is on the screen, and answer it.
void Affiche(QDialog* dialogue) {
    if (g_quandAffiche)
        g_quandAffiche(dialogue);
}

const QString TexteCreerDossier =
    QStringLiteral("Le répertoire spécifié n'existe pas. Voulez-vous le créer ?");

// Centres a top-level box on the screen, its top kept on it.
void Centrer(QWidget* boite) {
    QScreen* ecran = QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    const QRect zone = ecran->availableGeometry();
    QRect cadre = boite->frameGeometry();
    cadre.moveCenter(zone.center());
    boite->move(cadre.left(), qMax(zone.top(), cadre.top()));
}

// A message box lays itself out only when shown: it is centred on the screen then.
// A line to type, which a test can read once it is on the screen.
class SaisieAffichee : public QInputDialog {
public:
    using QInputDialog::QInputDialog;

protected:
    void showEvent(QShowEvent* evenement) override {
        QInputDialog::showEvent(evenement);
        Affiche(this);
    }
};

class BoiteCentree : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* evenement) override {
        QMessageBox::showEvent(evenement);
        Centrer(this);
        Affiche(this);
    }
};

// The help: an information box whose text scrolls when it is taller than the screen holds,
// as it is on a small screen or with a large font.
class BoiteAide : public QDialog {
public:
    BoiteAide(QWidget* parent, const QString& texte) : QDialog(parent) {
        setObjectName(Dialogues::NomAide);
        setWindowTitle(Dialogues::Titre(Dialogues::Genre::Information));
        setWindowModality(Qt::ApplicationModal);

        auto* icone = new QLabel(this);
        const int cote = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icone->setPixmap(style()
                             ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                             .pixmap(QSize(cote, cote), devicePixelRatio()));
        icone->setAlignment(Qt::AlignTop);

        auto* lignes = new QLabel(texte);
        lignes->setObjectName(Dialogues::NomAide + QStringLiteral("_texte"));
        lignes->setTextFormat(Qt::PlainText);
        lignes->setWordWrap(true);
        lignes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lignes->setTextInteractionFlags(Qt::TextInteractionFlags(
            style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
        auto* defilement = new QScrollArea(this);
        defilement->setFrameShape(QFrame::NoFrame);
        defilement->setWidgetResizable(true);
        defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        defilement->setWidget(lignes);

        auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);

        auto* haut = new QHBoxLayout;
        haut->addWidget(icone, 0, Qt::AlignTop);
        haut->addWidget(defilement, 1);
        auto* colonne = new QVBoxLayout(this);
        colonne->addLayout(haut, 1);
        colonne->addWidget(boutons);

        // As wide as a message box's text; as tall as the text, within the screen, room
        // left for the title bar.
        const QScreen* ecran = QGuiApplication::primaryScreen();
        const QRect zone = ecran ? ecran->availableGeometry() : QRect(0, 0, 1024, 768);
        const int largeur = qMin(fontMetrics().averageCharWidth() * 80, zone.width() * 2 / 3);
        const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        defilement->setMinimumWidth(largeur + barre);
        const QMargins marges = colonne->contentsMargins();
        const int reste =
            marges.top() + marges.bottom() + colonne->spacing() + boutons->sizeHint().height();
        defilement->setMinimumHeight(
            qMax(0, qMin(lignes->heightForWidth(largeur), zone.height() * 85 / 100 - reste)));
        boutons->button(QDialogButtonBox::Ok)->setFocus();
    }

protected:
    void showEvent(QShowEvent* evenement) override {
        QDialog::showEvent(evenement);
        Centrer(this);
        Affiche(this);
    }
};

// Qt's file model writes sizes and dates in the system's language (QLocale::system()):
// these are written in the program's, French whatever the system.
class TaillesEtDatesFrancaises : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* fichiers = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && fichiers) {
            const QModelIndex source = mapToSource(index);
            // the columns of QFileSystemModel: name, size, type, date modified
            if (index.column() == 1 && !fichiers->isDir(source))
                return QLocale().formattedDataSize(fichiers->size(source));
            if (index.column() == 3)
                return QLocale().toString(fichiers->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's file dialog, made known to a test once it is shown.
class DialogueFichier : public QFileDialog {
public:
    DialogueFichier(QWidget* parent, const QString& titre, const QString& dossier)
        : QFileDialog(parent, titre, dossier) {
        // a native dialog speaks the system's language and takes no model
        setProxyModel(new TaillesEtDatesFrancaises(this));
    }

protected:
    void showEvent(QShowEvent* evenement) override {
        QFileDialog::showEvent(evenement);
        Affiche(this);
    }
};

void Tracer(Dialogues::Genre genre, const QString& titre, const QString& texte,
            const QString& dossier = {}, int indexFiltre = 0, const QString& ext = {},
            const QString& details = {}, const QString& nom = {}, bool nonParDefaut = false) {
    g_journal.append({genre, titre, texte, dossier, indexFiltre, ext, details, nom, nonParDefaut});
    if (g_pendant)
        g_pendant(g_journal.last());
}

// The next queued yes/no answer; without one, "no" and the warning.
bool ReponseEnAttente(const char* sansReponse) {
    if (g_reponses.isEmpty()) {
        qWarning("%s", sansReponse);
        return false;
    }
    return g_reponses.dequeue();
}

QString ProchainCheminEnAttente() {
    if (g_chemins.isEmpty()) {
        qWarning("Dialogues: aucune réponse prévue, le dialogue est annulé");
        return {};
    }
    return g_chemins.dequeue();
}

// Qt's own chooser refuses a folder that does not exist; this one asks whether to
// create it and stays open on No.
class ChoixDossier : public DialogueFichier {
public:
    using DialogueFichier::DialogueFichier;
    QString choisi;

    void accept() override {
        const QStringList fichiers = selectedFiles();
        if (fichiers.size() == 1 && !QFileInfo(fichiers.first()).exists()) {
            if (!Dialogues::Question(this, TexteCreerDossier))
                return;
            choisi = fichiers.first();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// "Description|*.ext|..." as the dialog's filters, the one-based `index` selected.
void Filtrer(QFileDialog& dialogue, const QString& filtre, int index) {
    const QStringList filtres = FiltresQt(filtre);
    dialogue.setNameFilters(filtres);
    if (index >= 1 && index <= filtres.size())
        dialogue.selectNameFilter(filtres[index - 1]);
}

// The chosen path, empty when cancelled.
QString Executer(QFileDialog& dialogue) {
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialogue.selectedFiles().first());
}

} // namespace

QString Dialogues::Titre(Genre genre) {
    switch (genre) {
    case Genre::Avertissement:
        return QStringLiteral("Avertissement");
    case Genre::Information:
        return QStringLiteral("Informations");
    case Genre::ErreurStyle:
        return QStringLiteral("Erreur");
    case Genre::Question:
        return QStringLiteral("Confirmation");
    default:
        return TitreApplication();
    }
}

const QString Dialogues::NomAide = QStringLiteral("Aide");

void Dialogues::Boite(QWidget* parent, Genre genre, const QString& texte) {
    Boite(parent, genre, texte, QString());
}

void Dialogues::Boite(QWidget* parent, Genre genre, const QString& texte, const QString& details) {
    if (g_test) {
        Tracer(genre, Titre(genre), texte, {}, 0, {}, details);
        return;
    }
    BoiteCentree boite(parent);
    boite.setWindowTitle(Titre(genre));
    boite.setText(texte);
    boite.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        boite.setDetailedText(details);
    switch (genre) {
    case Genre::Avertissement:
        boite.setIcon(QMessageBox::Warning);
        break;
    case Genre::Information:
        boite.setIcon(QMessageBox::Information);
        break;
    case Genre::Erreur:
    case Genre::ErreurStyle:
        boite.setIcon(QMessageBox::Critical);
        break;
    default:
        boite.setIcon(QMessageBox::NoIcon);
        break;
    }
    boite.setStandardButtons(genre == Genre::ErreurStyle ? QMessageBox::Close : QMessageBox::Ok);
    boite.setWindowModality(Qt::ApplicationModal);
    boite.exec();
}

void Dialogues::Aide(QWidget* parent, const QString& texte) {
    if (g_test) {
        Tracer(Genre::Information, Titre(Genre::Information), texte);
        return;
    }
    BoiteAide aide(parent, texte);
    aide.exec();
}

bool Dialogues::Question(QWidget* parent, const QString& texte, Defaut defaut) {
    if (g_test) {
        Tracer(Genre::Question, Titre(Genre::Question), texte, {}, 0, {}, {}, {},
               defaut == Defaut::Non);
        return ReponseEnAttente("Dialogues: aucune réponse prévue à la question, réponse Non");
    }
    BoiteCentree boite(parent);
    boite.setWindowTitle(Titre(Genre::Question));
    boite.setText(texte);
    boite.setIcon(QMessageBox::Question);
    boite.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    boite.setDefaultButton(defaut == Defaut::Non ? QMessageBox::No : QMessageBox::Yes);
    boite.setWindowModality(Qt::ApplicationModal);
    return boite.exec() == QMessageBox::Yes;
}

QString Dialogues::Saisie(QWidget* parent, const QString& titre, const QString& invite,
                          const QString& texte) {
    if (g_test) {
        Tracer(Genre::Saisie, titre, invite, {}, 0, {}, {}, texte);
        if (g_saisies.isEmpty()) {
            qWarning("Dialogues: aucun texte prévu, la saisie est annulée");
            return {};
        }
        return g_saisies.dequeue();
    }
    SaisieAffichee saisie(parent);
    saisie.setWindowTitle(titre);
    saisie.setLabelText(invite);
    saisie.setTextValue(texte);
    saisie.setOkButtonText(QStringLiteral("OK"));
    saisie.setCancelButtonText(QStringLiteral("Annuler"));
    saisie.setWindowModality(Qt::ApplicationModal);
    // Qt sizes the box for its label: the title would be cut in the window's title bar
    // (its buttons and icon take their room), the proposed text in its field. The box's
    // layout sets its size from the field's.
    if (auto* ligne = saisie.findChild<QLineEdit*>()) {
        const QFontMetrics mesure(ligne->font());
        ligne->setMinimumWidth(
            std::max(mesure.horizontalAdvance(titre) + 10 * mesure.averageCharWidth(),
                     mesure.horizontalAdvance(texte) + 4 * mesure.averageCharWidth()));
    }
    if (saisie.exec() != QDialog::Accepted)
        return {};
    return saisie.textValue().trimmed();
}

bool Dialogues::BilanAvecListe(QWidget* parent, const QString& texte, const QString& details) {
    if (g_test) {
        Tracer(Genre::Bilan, Titre(Genre::Bilan), texte, {}, 0, {}, details);
        return ReponseEnAttente(
            "Dialogues: aucune réponse prévue au bilan, la liste n'est pas enregistrée");
    }
    BoiteCentree boite(parent);
    boite.setWindowTitle(Titre(Genre::Bilan));
    boite.setText(texte);
    boite.setTextFormat(Qt::PlainText);
    boite.setDetailedText(details);
    boite.setIcon(QMessageBox::NoIcon);
    QPushButton* enregistrer =
        boite.addButton(QStringLiteral("&Enregistrer la liste…"), QMessageBox::ActionRole);
    enregistrer->setObjectName(QStringLiteral("Btn_enregistrer_liste"));
    boite.addButton(QMessageBox::Ok);
    boite.setDefaultButton(QMessageBox::Ok);
    boite.setEscapeButton(QMessageBox::Ok);
    boite.setWindowModality(Qt::ApplicationModal);
    boite.exec();
    return boite.clickedButton() == enregistrer;
}

QString Dialogues::OuvrirFichier(QWidget* parent, const QString& titre, const QString& dossier,
                                 const QString& filtre, int indexFiltre) {
    if (g_test) {
        Tracer(Genre::Ouvrir, titre, filtre, dossier, indexFiltre);
        return ProchainCheminEnAttente();
    }
    DialogueFichier dialogue(parent, titre, dossier);
    dialogue.setFileMode(QFileDialog::ExistingFile);
    dialogue.setAcceptMode(QFileDialog::AcceptOpen);
    Filtrer(dialogue, filtre, indexFiltre);
    return Executer(dialogue);
}

QString Dialogues::EnregistrerFichier(QWidget* parent, const QString& titre, const QString& dossier,
                                      const QString& nom, const QString& filtre, int& indexFiltre,
                                      const QString& extensionParDefaut) {
    if (g_test) {
        Tracer(Genre::Enregistrer, titre, filtre, dossier, indexFiltre, extensionParDefaut, {},
               nom);
        if (g_prochainFiltre > 0)
            indexFiltre = std::exchange(g_prochainFiltre, 0);
        return ProchainCheminEnAttente();
    }
    DialogueFichier dialogue(parent, titre, dossier);
    dialogue.setFileMode(QFileDialog::AnyFile);
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    dialogue.setOption(QFileDialog::DontConfirmOverwrite);
    Filtrer(dialogue, filtre, indexFiltre);
    dialogue.setDefaultSuffix(extensionParDefaut);
    if (!nom.isEmpty())
        dialogue.selectFile(nom);
    const QString chemin = Executer(dialogue);
    const qsizetype garde = dialogue.nameFilters().indexOf(dialogue.selectedNameFilter());
    if (!chemin.isEmpty() && garde >= 0)
        indexFiltre = int(garde) + 1;
    return chemin;
}

QString Dialogues::ChoisirDossier(QWidget* parent, const QString& dossier) {
    if (g_test) {
        for (;;) {
            Tracer(Genre::Dossier, QString(), QString(), dossier);
            const QString chemin = ProchainCheminEnAttente();
            if (chemin.isEmpty())
                return {};
            if (QFileInfo(chemin).isDir() || Question(parent, TexteCreerDossier))
                return chemin;
        }
    }
    ChoixDossier dialogue(parent, QString(), dossier);
    dialogue.setFileMode(QFileDialog::Directory);
    dialogue.setOption(QFileDialog::ShowDirsOnly);
    dialogue.setOption(QFileDialog::DontUseNativeDialog);
    if (dialogue.exec() != QDialog::Accepted)
        return {};
    QString chemin = dialogue.choisi;
    if (chemin.isEmpty() && !dialogue.selectedFiles().isEmpty())
        chemin = dialogue.selectedFiles().first();
    return QDir::toNativeSeparators(chemin);
}

void Dialogues::QuandAffiche(std::function<void(QDialog*)> action) {
    g_quandAffiche = std::move(action);
}

void Dialogues::ModeTest(bool actif) {
    g_test = actif;
    g_chemins.clear();
    g_prochainFiltre = 0;
    g_reponses.clear();
    g_saisies.clear();
    g_journal.clear();
    g_pendant = nullptr;
}

bool Dialogues::EnModeTest() {
    return g_test;
}

void Dialogues::ProchainChemin(const QString& chemin) {
    g_chemins.enqueue(chemin);
}

void Dialogues::ProchainFiltre(int indexFiltre) {
    g_prochainFiltre = indexFiltre;
}

void Dialogues::ProchaineReponse(bool oui) {
    g_reponses.enqueue(oui);
}

void Dialogues::ProchaineSaisie(const QString& texte) {
    g_saisies.enqueue(texte);
}

void Dialogues::PendantAffichage(std::function<void(const Trace&)> action) {
    g_pendant = std::move(action);
}

const QList<Dialogues::Trace>& Dialogues::Journal() {
    return g_journal;
}

void Dialogues::ViderJournal() {
    g_journal.clear();
}

QStringList FiltresQt(const QString& filtre) {
    const QStringList morceaux = filtre.split(QLatin1Char('|'));
    QStringList filtres;
    for (qsizetype i = 0; i + 1 < morceaux.size(); i += 2) {
        const QString& description = morceaux[i];
        // A description that already lists its patterns is kept as it stands.
        if (description.contains(QLatin1Char('(')))
            filtres << description;
        else
            filtres << description + QStringLiteral(" (") +
                           QString(morceaux[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                           QLatin1Char(')');
    }
    return filtres;
}

} // namespace onde
