#include "conversion/conversion.h"

#include "books/carnet.h"
#include "books/ldif.h"
#include "books/liste_diffusion.h"
#include "books/vcard.h"
#include "conversion/annulation.h"
#include "conversion/cartes.h"
#include "conversion/ecriture_cartes.h"
#include "conversion/fils.h"
#include "conversion/messages.h"
#include "conversion/par_classe.h"
#include "conversion/par_classe_interne.h"
#include "conversion/regroupement.h"
#include "conversion/sauvegarde.h"
#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace onde {

namespace {

// Not the size of a lot (LignesParLotEcrit): how often a walk tells how far it is, and half
// the rows a file needs to be written on more than one thread.
constexpr qsizetype LignesParLot = 4096;
// The rows of a lot that a thread writes: the leaves of a wave of lots are held at once, and
// the extraction already takes twice its size in memory.
constexpr qsizetype LignesParLotEcrit = 1024;

// The run's counters: every contact is found, those without e-mail are counted apart, and
// so are the blank records left out. 32-bit counters that wrap on overflow.
struct Comptes {
    qint32 trouvés = 0;
    qint32 sansMél = 0;
    qint32 vides = 0;

    void compter(const ContactEmprunte& contact) {
        trouvés = qint32(quint32(trouvés) + 1u);
        if (contact.mél.isEmpty())
            sansMél = qint32(quint32(sansMél) + 1u);
    }
    void compterVides(qint32 n) { vides = qint32(quint32(vides) + quint32(n)); }
    void ajouter(const Comptes& autre) {
        trouvés = qint32(quint32(trouvés) + quint32(autre.trouvés));
        sansMél = qint32(quint32(sansMél) + quint32(autre.sansMél));
        compterVides(autre.vides);
    }
};

// The one rule of what goes into a book: a contact with an e-mail, or any contact when
// those without one are kept.
bool Garde(const ContactEmprunte& contact, bool garderSansMél) {
    return !contact.mél.isEmpty() || garderSansMél;
}

// A stop asked for, met between rows: the run undoes what it wrote and publishes nothing.
struct RunAnnule {};

// The stop of a walk that nobody can stop.
const Annulation JamaisAnnule;

// The extraction as the run walks it.
struct Source {
    Lignes lignes;
    QString séparateur;
    TypeExtraction type = TypeExtraction::ExtractionInconnue;
    bool avecSuites = false; // pupils not distributed: continuation lines
    // Looked at before each row, never null: a relaxed load costs nothing beside the row.
    const Annulation* annulation = &JamaisAnnule;
};

// Which book a row goes to: the single book, or the book of its class (-1: none). A value:
// each thread routes with a copy of its own.
class Routage {
public:
    Routage() = default;
    explicit Routage(const Aiguillage& classes) : m_classes(classes) {}
    qsizetype livre(const Rangee& champs) { return m_classes ? m_classes->livre(champs) : 0; }

private:
    std::optional<Aiguillage> m_classes;
};

// Hands each contact that the mapping makes to `f`, with the book of its row.
template <typename F> class PuitsVers : public PuitsContacts {
public:
    explicit PuitsVers(F& f) : m_f(f) {}
    qsizetype livre = 0;
    qint32 vides = 0; // records left out as blank
    void EnregistrerContact(const ContactEmprunte& contact) override {
        // a responsable left blank in the extraction is nobody: no contact at all
        if (contact.nom.isEmpty() && contact.prénom.isEmpty() && contact.mél.isEmpty()) {
            vides = qint32(quint32(vides) + 1u);
            return;
        }
        m_f(contact, livre);
    }

private:
    F& m_f;
};

// What `f` reads of the contacts it is handed.
struct Lecture {
    bool identitéSeule = false; // only the texts that tell a person apart
};

// The one walk of the run: every contact of the rows of lines [debut, fin), with the book
// of its row, in file order. Rows of no book are skipped. `avancer`, when given, is told
// the line reached now and then. Returns how many blank records it left out.
template <typename F>
qint32 PourChaqueContact(const Source& source, Routage& routage, F&& f, qsizetype debut = 1,
                         qsizetype fin = -1,
                         const std::function<void(qsizetype)>& avancer = nullptr,
                         Lecture lecture = {}) {
    PuitsVers<std::remove_reference_t<F>> puits(f);
    puits.identitéSeule(lecture.identitéSeule);
    PourChaqueRangee(
        source.lignes, source.séparateur, source.avecSuites,
        [&](const Rangee& champs, qsizetype ligne) {
            if (source.annulation->demandee())
                throw RunAnnule();
            if (avancer && ligne % LignesParLot == 0)
                avancer(ligne);
            puits.livre = routage.livre(champs);
            if (puits.livre >= 0)
                TraiterLigne(source.type, champs, puits);
        },
        debut, fin);
    return puits.vides;
}

// The lines [debut, fin) of each lot of rows, in file order. A lot starts on a line that
// holds the separator, so that no continuation line is cut from its row.
std::vector<std::pair<qsizetype, qsizetype>> Lots(const Source& source) {
    const Lignes& lignes = source.lignes;
    std::vector<std::pair<qsizetype, qsizetype>> bornes;
    for (qsizetype debut = 1; debut < lignes.size();) {
        qsizetype fin = qMin(debut + LignesParLotEcrit, lignes.size());
        while (source.avecSuites && fin < lignes.size() && !lignes[fin].contains(source.séparateur))
            ++fin;
        bornes.emplace_back(debut, fin);
        debut = fin;
    }
    return bornes;
}

// Member lines of a list, emptied once written, keeping their memory.
class Membres : public EcrivainLignes {
public:
    using EcrivainLignes::EcrivainLignes;
    using EcrivainLignes::vider;
};

// A lot of rows written by one thread into leaves of its own, added to the books later in
// file order.
struct Lot {
    qsizetype debut = 0;
    qsizetype fin = 0;
    std::vector<std::unique_ptr<Feuillet>> feuillets; // one per book, made when needed
    Comptes comptes;
    bool ecrit = false;                   // a contact of the lot is written
    std::vector<TParent> contactsSansMél; // in the order met
    std::exception_ptr erreur;
};

// The one life of a run's books: every backup asked for, then every book opened, written
// by `ecrire`, and published in order. A failure, or a stop asked for before the first
// book is published, publishes nothing: the books published so far are put back as they
// were, and every backup under its book's name.
template <typename Ouvrir, typename Ecrire>
void VieDesCarnets(const QStringList& aSauvegarder, const ParametresRun& p, const Horloge& horloge,
                   const Annulation& annulation, Ouvrir&& ouvrir, Ecrire&& ecrire,
                   QStringList& publies) {
    std::vector<std::pair<QString, QString>> sauvegardes; // book, backup
    std::vector<std::pair<QString, QString>> remplaces;   // book published, what it replaced
    try {
        if (annulation.demandee())
            throw RunAnnule();
        // every backup before any book is opened: a book never replaces a file that a
        // backup was asked for
        for (const QString& chemin : aSauvegarder) {
            const QString sauvegarde = SauvegarderCarnet(chemin, p.copie, horloge);
            if (!sauvegarde.isEmpty())
                sauvegardes.emplace_back(chemin, sauvegarde);
        }
        std::vector<std::unique_ptr<Carnet>> carnets = ouvrir();
        std::vector<Carnet*> livres;
        for (const auto& carnet : carnets)
            livres.push_back(carnet.get());
        ecrire(livres);
        // the last moment a stop is heard: from here on, the books are published
        if (annulation.demandee())
            throw RunAnnule();
        // every byte on the disk before any book takes its place: a disk that fills up
        // fails here, with nothing published
        for (const std::unique_ptr<Carnet>& carnet : carnets)
            carnet->preparer();
        for (size_t i = 0; i < carnets.size(); ++i) {
            // each book but the last keeps what it replaces, should a later one fail
            QString ancien;
            carnets[i]->publier(i + 1 < carnets.size() ? &ancien : nullptr);
            remplaces.emplace_back(carnets[i]->chemin(), ancien);
            carnets[i].reset();
        }
    } catch (...) {
        for (auto carnet = remplaces.rbegin(); carnet != remplaces.rend(); ++carnet) {
            try {
                RetablirFichier(carnet->first, carnet->second);
            } catch (const Erreur&) {
                // what cannot be put back stays as it was published: whole
            }
        }
        // the books' names are free again (a rename never replaces)
        for (const auto& [chemin, sauvegarde] : sauvegardes)
            QFile::rename(sauvegarde, chemin);
        throw;
    }
    for (const auto& [chemin, ancien] : remplaces) {
        publies << chemin;
        if (!ancien.isEmpty())
            QFile::remove(ancien);
    }
}

class Run {
public:
    Run(const ParametresRun& p, ExtractionLue extraction, const Avancement& avancement,
        const Horloge& horloge, const Annulation* annulation)
        : m_p(p), m_extraction(std::move(extraction)), m_avancement(avancement), m_horloge(horloge),
          m_annulation(annulation ? *annulation : JamaisAnnule) {
        m_source.annulation = &m_annulation;
        // a run that fails undoes its cards as one that is stopped
        m_ecritureCartes.preparerAnnulation();
    }

    ResultatRun executer();

private:
    void ecrire();
    // Whether the rows hold no contact at all: the run then publishes nothing and makes no
    // backup, an empty book replacing none. The blank records met are counted.
    bool sansContact(Routage routage);
    void ecrireRangees(const std::vector<Carnet*>& carnets, const Routage& routage);
    void ecrireSurUnFil(const std::vector<Carnet*>& carnets, Routage routage);
    void ecrireParLots(const std::vector<Carnet*>& carnets, const Routage& routage, int fils);
    void ecrireRegroupes(const std::vector<Carnet*>& carnets, Routage routage);
    void poserListes(const std::vector<Carnet*>& carnets, const Routage& routage, int fils);
    int fils() const;
    // Counts a contact met, keeps it for the list of contacts without e-mail when asked;
    // whether it goes into its book. From any thread: it reads only the parameters.
    bool compterEtGarder(const ContactEmprunte& contact, Comptes& comptes,
                         std::vector<TParent>& sansMél) const;
    // A contact's entry into its book, and its card.
    void ecrireContact(Carnet& carnet, const ContactEmprunte& contact);
    void ecrireCarte(const ContactEmprunte& contact) {
        m_ecritureCartes.ecrire(contact, m_p.outDir);
    }
    void inventorierCartes(Routage routage);
    void avancer(qsizetype ligne) {
        if (m_avancement)
            m_avancement(ligne, m_source.lignes.size() - 1);
    }
    void verifier() const {
        if (m_annulation.demandee())
            throw RunAnnule();
    }

    const ParametresRun& m_p;
    ExtractionLue m_extraction; // its lines go to m_source once recognised
    const Avancement& m_avancement;
    const Horloge& m_horloge;
    const Annulation& m_annulation;
    ResultatRun m_r;
    FormatRun m_format;
    Source m_source;
    Comptes m_comptes;
    qint32 m_regroupés = 0;
    // Last: every card is written, then every old content of a replaced card removed,
    // before the rest of the run is undone.
    EcritureCartes m_ecritureCartes{m_p.fiche};
};

ResultatRun Run::executer() {
    m_r.extension = m_p.extension;
    // Recognition is not guarded: its own failure is told as it is.
    if (m_extraction.echecReconnaissance) {
        try {
            std::rethrow_exception(m_extraction.echecReconnaissance);
        } catch (const Erreur& erreur) {
            m_r.issue = IssueRun::EchecReconnaissance;
            m_r.erreur = erreur.message();
            return std::move(m_r);
        }
    }
    const Reconnaissance& reconnaissance = m_extraction.reconnaissance;
    if (!reconnaissance.reconnue()) {
        m_r.issue = IssueRun::NonReconnue;
        m_r.messages << MessageExtractionNonReconnue();
        return std::move(m_r);
    }
    m_source.type = reconnaissance.type;
    m_source.séparateur = reconnaissance.séparateur;
    m_format = FormatDuRun(m_p);
    m_r.extension = m_format.extension;

    if (!QFileInfo::exists(m_p.source)) {
        m_r.issue = IssueRun::SourceDisparue;
        return std::move(m_r);
    }

    // any failure from here on is the run's one message, what lay under it kept
    const auto echec = [this](QString cause) {
        m_r.issue = IssueRun::Echec;
        m_r.erreur = MessageEchecRun(m_p.source);
        m_r.cause = std::move(cause);
        m_r.sansMél.clear();
        m_r.dossierCartes.clear();
        return std::move(m_r);
    };
    // A failed run, as a stopped one, publishes nothing: the books never took their place
    // (VieDesCarnets), the cards written go. What cannot be undone is told.
    const auto defaire = [this](QString cause = {}) {
        try {
            m_ecritureCartes.annuler();
        } catch (const Erreur& erreur) {
            cause += (cause.isEmpty() ? QString() : QStringLiteral("\n")) + erreur.cause();
        }
        return cause;
    };
    try {
        verifier();
        if (m_extraction.echecLecture)
            std::rethrow_exception(m_extraction.echecLecture);
        m_source.lignes = std::move(m_extraction.lignes);
        ecrire();
    } catch (const RunAnnule&) {
        // a card that could not be put back: the run failed, and says where
        if (QString cause = defaire(); !cause.isEmpty())
            return echec(std::move(cause));
        m_r.issue = IssueRun::Annulee;
        m_r.messages << MessageRunAnnule();
        m_r.sansMél.clear();
        m_r.dossierCartes.clear();
        return std::move(m_r);
    } catch (const Erreur& erreur) {
        return echec(defaire(erreur.cause()));
    } catch (const std::exception& erreur) {
        return echec(defaire(QString::fromLocal8Bit(erreur.what())));
    }
    m_r.dossierCartes = m_ecritureCartes.dossier();
    m_ecritureCartes.confirmer();

    m_r.contactsTrouvés = m_comptes.trouvés;
    m_r.contactsSansMél = m_comptes.sansMél;
    m_r.contactsRegroupés = m_regroupés;
    m_r.fichesVides = m_comptes.vides;
    if (m_comptes.trouvés == 0) {
        m_r.issue = IssueRun::AucunContact;
        m_r.messages << MessageAucunContact();
        m_r.carnetsLaissés =
            m_p.parClasse
                ? MessageCarnetsDesClassesLaisses(DossierDesClasses(m_p))
                : MessageCarnetLaisse(m_p.destination, QFileInfo::exists(m_p.destination));
        return std::move(m_r);
    }
    m_r.issue = IssueRun::Terminee;
    m_r.bilan = m_r.messages.size();
    m_r.messages << MessageBilan(m_comptes.trouvés, m_comptes.sansMél, m_p.garderSansMél,
                                 m_regroupés);
    if (!m_p.garderSansMél && m_comptes.trouvés == m_comptes.sansMél)
        m_r.messages << MessageMelsInfructueux();
    return std::move(m_r);
}

void Run::ecrire() {
    // one book per class means nothing for responsables: nothing is written
    if (m_source.type == TypeExtraction::ExtractionResponsables && m_p.parClasse)
        return;
    const Encodage encodage = EncodageFinal(m_p.encodage);
    // the per-class option plays no part for pupils not distributed
    if (m_source.type == TypeExtraction::ElevesRepartis && m_p.parClasse) {
        const Aiguillage classes(m_source.lignes, m_p.source, m_format.extension,
                                 m_source.séparateur);
        const Routage routage(classes);
        if (sansContact(routage))
            return;
        const QString dossier = DossierDesClasses(m_p);
        QStringList aSauvegarder;
        for (const QString& nom : classes.noms())
            if (!FichiersIdentiques(nom, m_p.source))
                aSauvegarder << JoindreChemin(dossier, nom);
        VieDesCarnets(
            aSauvegarder, m_p, m_horloge, m_annulation,
            [&] {
                std::vector<std::unique_ptr<Carnet>> carnets;
                for (auto& objet :
                     GestCarnets(classes.noms(), m_p.source, dossier, encodage, m_p.listeDiffusion))
                    carnets.push_back(std::move(objet->Fichier));
                return carnets;
            },
            [&](const std::vector<Carnet*>& carnets) { ecrireRangees(carnets, routage); },
            m_r.carnets);
        return;
    }

    m_source.avecSuites = m_source.type == TypeExtraction::ElevesNonRepartis;
    if (sansContact(Routage()))
        return;
    const QString nomListe =
        m_source.avecSuites ? QStringLiteral("Liste N+1") : QStringLiteral("Responsables");
    VieDesCarnets(
        {m_p.destination}, m_p, m_horloge, m_annulation,
        [&] {
            std::vector<std::unique_ptr<Carnet>> carnets;
            carnets.push_back(std::make_unique<Carnet>(
                m_p.destination, encodage,
                m_p.listeDiffusion ? std::optional<QString>(nomListe) : std::nullopt));
            return carnets;
        },
        [&](const std::vector<Carnet*>& carnets) { ecrireRangees(carnets, Routage()); },
        m_r.carnets);
}

bool Run::sansContact(Routage routage) {
    // the walk stops at the first contact, most often on the first row
    struct Trouve {};
    try {
        m_comptes.compterVides(PourChaqueContact(
            m_source, routage, [](const ContactEmprunte&, qsizetype) { throw Trouve(); }, 1, -1,
            nullptr, {.identitéSeule = true}));
        return true;
    } catch (const Trouve&) {
        return false;
    } catch (const RunAnnule&) {
        throw;
    } catch (...) {
        // the writing meets the same failure at the same row, and reports it
        return false;
    }
}

int Run::fils() const {
    // small files only slow down with threads
    if (m_source.lignes.size() < 2 * LignesParLot)
        return 1;
    return qMax(1, m_p.fils > 0 ? m_p.fils : QThread::idealThreadCount());
}

bool Run::compterEtGarder(const ContactEmprunte& contact, Comptes& comptes,
                          std::vector<TParent>& sansMél) const {
    comptes.compter(contact);
    if (m_p.listeSansMél && contact.mél.isEmpty())
        sansMél.push_back(contact.copie());
    return Garde(contact, m_p.garderSansMél);
}

void Run::ecrireRangees(const std::vector<Carnet*>& carnets, const Routage& routage) {
    if (m_p.regrouper) {
        ecrireRegroupes(carnets, routage);
    } else {
        poserListes(carnets, routage, fils());
        // Cards are files of their own, written as their contacts are met: one thread.
        if (m_format.format == FormatCarnet::Ldif && fils() >= 2)
            ecrireParLots(carnets, routage, fils());
        else
            ecrireSurUnFil(carnets, routage);
    }
    avancer(m_source.lignes.size() - 1);
    // the extraction is not needed any more: its memory goes before the books are published
    m_source.lignes = Lignes();
}

void Run::ecrireSurUnFil(const std::vector<Carnet*>& carnets, Routage routage) {
    if (m_format.format == FormatCarnet::VCard)
        inventorierCartes(routage);
    try {
        const qint32 vides = PourChaqueContact(
            m_source, routage,
            [&](const ContactEmprunte& contact, qsizetype livre) {
                if (compterEtGarder(contact, m_comptes, m_r.sansMél))
                    ecrireContact(*carnets[size_t(livre)], contact);
            },
            1, -1, [this](qsizetype ligne) { avancer(ligne); });
        m_comptes.compterVides(vides);
        m_ecritureCartes.verifierFin();
    } catch (...) {
        // a card that failed before this row is the run's first failure
        m_ecritureCartes.finir();
        throw;
    }
    m_ecritureCartes.finir();
}

void Run::ecrireParLots(const std::vector<Carnet*>& carnets, const Routage& routage, int fils) {
    // Lots of rows written side by side, each into leaves of its own, then added to the
    // books in file order: the books and the counts are those of one thread.
    const std::vector<std::pair<qsizetype, qsizetype>> bornes = Lots(m_source);
    std::vector<Routage> routeurs(size_t(fils), routage);
    const Encodage encodage = EncodageFinal(m_p.encodage);
    // A caller's clock may read the C library's time-zone state, which has no lock of its
    // own: the threads ask it one at a time. The program's own clock keeps that state to
    // one thread at a time itself, once a second: the threads ask it freely.
    std::mutex verrouHorloge;
    const auto* propre = m_horloge.target<QDateTime (*)()>();
    const Horloge horloge =
        propre && *propre == &HeureLocale ? m_horloge : Horloge([this, &verrouHorloge] {
            const std::lock_guard garde(verrouHorloge);
            return m_horloge();
        });
    // reused from lot to lot, so that their leaves keep their memory
    const size_t enVol = size_t(2 * fils);
    std::vector<Lot> lots(enVol);
    const auto calculer = [&](size_t k, size_t fil) {
        Lot& lot = lots[k % enVol];
        std::tie(lot.debut, lot.fin) = bornes[k];
        lot.comptes = Comptes();
        lot.ecrit = false;
        lot.contactsSansMél.clear();
        lot.erreur = nullptr;
        if (lot.feuillets.empty())
            lot.feuillets.resize(carnets.size());
        try {
            lot.comptes.vides = PourChaqueContact(
                m_source, routeurs[fil],
                [&](const ContactEmprunte& contact, qsizetype livre) {
                    if (!compterEtGarder(contact, lot.comptes, lot.contactsSansMél))
                        return;
                    auto& feuillet = lot.feuillets[size_t(livre)];
                    if (!feuillet)
                        feuillet = std::make_unique<Feuillet>(encodage);
                    lot.ecrit = true;
                    EcrireFicheLDIF(*feuillet, contact, m_p.fiche, horloge);
                },
                lot.debut, lot.fin, nullptr);
        } catch (...) {
            lot.erreur = std::current_exception();
        }
    };
    const auto livrer = [&](size_t k) {
        Lot& lot = lots[k % enVol];
        m_comptes.ajouter(lot.comptes);
        std::move(lot.contactsSansMél.begin(), lot.contactsSansMél.end(),
                  std::back_inserter(m_r.sansMél));
        for (size_t livre = 0; livre < lot.feuillets.size(); ++livre)
            if (lot.feuillets[livre])
                carnets[livre]->ajouter(*lot.feuillets[livre]);
        if (lot.erreur)
            std::rethrow_exception(lot.erreur);
        avancer(lot.fin - 1);
        return true;
    };
    EnOrdre(bornes.size(), fils, enVol, calculer, livrer);
}

void Run::poserListes(const std::vector<Carnet*>& carnets, const Routage& routage, int fils) {
    // The list heads its book and its members depend on the rows alone: they are worked
    // out first, lots side by side, and written in file order as each lot is next in line,
    // so that each book is then written once, in order, and few lots' members are held.
    if (std::none_of(carnets.begin(), carnets.end(), [](Carnet* c) { return c->avecListe(); }))
        return;
    const auto bornes = Lots(m_source);
    const size_t enVol = size_t(2 * fils);
    // per lot in flight, one writer of member lines per book, made when needed, and
    // whether the lot's rows failed
    std::vector<std::vector<std::unique_ptr<Membres>>> membres(enVol);
    std::vector<char> echoue(enVol, 0);
    std::vector<TextesMembre> textes(static_cast<size_t>(fils));
    std::vector<Routage> routeurs(size_t(fils), routage);
    const Encodage encodage = EncodageFinal(m_p.encodage);
    const auto calculer = [&](size_t k, size_t fil) {
        auto& parLivre = membres[k % enVol];
        parLivre.resize(carnets.size());
        echoue[k % enVol] = 0;
        try {
            PourChaqueContact(m_source, routeurs[fil],
                              [&](const ContactEmprunte& contact, qsizetype livre) {
                                  if (!Garde(contact, m_p.garderSansMél))
                                      return;
                                  auto& lignes = parLivre[size_t(livre)];
                                  if (!lignes)
                                      lignes = std::make_unique<Membres>(encodage);
                                  AjouterMembreLDIF(contact, *lignes, textes[fil]);
                              },
                              bornes[k].first, bornes[k].second, nullptr, {.identitéSeule = true});
        } catch (...) {
            echoue[k % enVol] = 1;
        }
    };
    const auto livrer = [&](size_t k) {
        // the first lot that failed: the writing meets the same failure at the same row
        if (echoue[k % enVol])
            return false;
        auto& parLivre = membres[k % enVol];
        for (size_t livre = 0; livre < parLivre.size(); ++livre)
            if (auto& lignes = parLivre[livre]) {
                carnets[livre]->ajouterMembres(lignes->octets());
                lignes->vider();
            }
        return true;
    };
    EnOrdre(bornes.size(), fils, enVol, calculer, livrer);
    for (Carnet* carnet : carnets)
        carnet->finirListe();
}

void Run::ecrireRegroupes(const std::vector<Carnet*>& carnets, Routage routage) {
    // every row read first: a parent's last child may come last
    std::vector<Regroupement> groupes(carnets.size());
    // A parent's one card names every child of every class: the cards of per-class books
    // come from the whole run's contacts, merged alike.
    std::optional<Regroupement> tous;
    if (m_format.format == FormatCarnet::VCard && carnets.size() > 1)
        tous.emplace();
    std::vector<std::pair<qsizetype, qsizetype>> ordreSansMél;
    const qint32 vides = PourChaqueContact(
        m_source, routage,
        [&](const ContactEmprunte& contact, qsizetype livre) {
            m_comptes.compter(contact);
            const bool garde = Garde(contact, m_p.garderSansMél);
            qsizetype indice = 0;
            if (tous && garde)
                tous->ajouter(contact, indice);
            if (groupes[size_t(livre)].ajouter(contact, indice)) {
                if (garde)
                    m_regroupés = qint32(quint32(m_regroupés) + 1u);
            } else if (contact.mél.isEmpty() && m_p.listeSansMél) {
                ordreSansMél.emplace_back(livre, indice);
            }
        },
        1, -1, [this](qsizetype ligne) { avancer(ligne); });
    m_comptes.compterVides(vides);

    for (const auto& [livre, indice] : ordreSansMél)
        m_r.sansMél.push_back(groupes[size_t(livre)].contacts()[size_t(indice)]);
    for (size_t livre = 0; livre < groupes.size(); ++livre) {
        if (!carnets[livre]->avecListe())
            continue;
        verifier();
        EcrivainLignes membres(EncodageFinal(m_p.encodage));
        TextesMembre textes;
        for (const TParent& contact : groupes[livre].contacts())
            if (Garde(contact, m_p.garderSansMél))
                AjouterMembreLDIF(contact, membres, textes);
        carnets[livre]->ajouterMembres(membres.octets());
        carnets[livre]->finirListe();
    }
    for (size_t livre = 0; livre < groupes.size(); ++livre)
        for (const TParent& contact : groupes[livre].contacts())
            if (Garde(contact, m_p.garderSansMél)) {
                verifier();
                ecrireContact(*carnets[livre], contact);
            }
    if (m_format.format != FormatCarnet::VCard || groupes.empty())
        return;
    // each card once, with the parent's whole merged contact
    const std::vector<TParent>& cartes = tous ? tous->contacts() : groupes.front().contacts();
    Cartes& inventaire = m_ecritureCartes.inventorier(qsizetype(cartes.size()));
    for (const TParent& contact : cartes)
        if (Garde(contact, m_p.garderSansMél))
            inventaire.inscrire(contact);
    for (const TParent& contact : cartes)
        if (Garde(contact, m_p.garderSansMél)) {
            verifier();
            ecrireCarte(contact);
        }
    m_ecritureCartes.verifierFin();
    m_ecritureCartes.finir();
}

void Run::inventorierCartes(Routage routage) {
    // Each card is written once, when its person is met for the last time: how often each
    // will be met is known first.
    Cartes& inventaire = m_ecritureCartes.inventorier(m_source.lignes.size());
    try {
        PourChaqueContact(m_source, routage,
                          [this, &inventaire](const ContactEmprunte& contact, qsizetype) {
                              if (Garde(contact, m_p.garderSansMél))
                                  inventaire.inscrire(contact);
                          },
                          1, -1, nullptr, {.identitéSeule = true});
    } catch (...) {
        // the writing meets the same failure at the same row, and reports it
        inventaire.inventaireInterrompu();
    }
}

void Run::ecrireContact(Carnet& carnet, const ContactEmprunte& contact) {
    if (m_format.format == FormatCarnet::Ldif) {
        EcrireFicheLDIF(carnet, contact, m_p.fiche, m_horloge);
        return;
    }
    EcrireFicheVCF(carnet, contact, m_p.fiche);
    // merged contacts get their cards once the merging is done
    if (!m_p.regrouper)
        ecrireCarte(contact);
}

} // namespace

ResultatRun LancerConversion(const ParametresRun& parametres, const Avancement& avancement,
                             const Horloge& horloge, const Annulation* annulation) {
    return Run(parametres, LireExtraction(parametres.source), avancement, horloge, annulation)
        .executer();
}

ResultatRun LancerConversion(const ParametresRun& parametres, ExtractionLue extraction,
                             const Avancement& avancement, const Horloge& horloge,
                             const Annulation* annulation) {
    return Run(parametres, std::move(extraction), avancement, horloge, annulation).executer();
}

ContactsDuCarnet ContactsDuCarnetVCard(const ParametresRun& parametres,
                                       const ExtractionLue& extraction) {
    ContactsDuCarnet resultat;
    try {
        if (extraction.echecReconnaissance)
            std::rethrow_exception(extraction.echecReconnaissance);
        if (extraction.echecLecture)
            std::rethrow_exception(extraction.echecLecture);
        if (!extraction.reconnaissance.reconnue())
            return resultat;
        Source source;
        source.lignes = extraction.lignes;
        source.séparateur = extraction.reconnaissance.séparateur;
        source.type = extraction.reconnaissance.type;
        // the same rows as the run's books: none for responsables per class, the rows of a
        // class with a book for distributed pupils per class
        if (source.type == TypeExtraction::ExtractionResponsables && parametres.parClasse)
            return resultat;
        std::optional<Aiguillage> classes;
        if (source.type == TypeExtraction::ElevesRepartis && parametres.parClasse)
            classes.emplace(source.lignes, parametres.source, FormatDuRun(parametres).extension,
                            source.séparateur);
        Routage routage = classes ? Routage(*classes) : Routage();
        source.avecSuites = source.type == TypeExtraction::ElevesNonRepartis;
        Regroupement tous;
        PourChaqueContact(source, routage, [&](const ContactEmprunte& contact, qsizetype) {
            if (!Garde(contact, parametres.garderSansMél))
                return;
            qsizetype indice = 0;
            if (parametres.regrouper)
                tous.ajouter(contact, indice);
            else
                resultat.contacts.push_back(contact.copie());
        });
        if (parametres.regrouper)
            resultat.contacts = tous.contacts();
    } catch (const Erreur& erreur) {
        resultat.entiers = false;
        resultat.cause = erreur.cause();
    } catch (const std::exception& erreur) {
        resultat.entiers = false;
        resultat.cause = QString::fromLocal8Bit(erreur.what());
    }
    return resultat;
}

} // namespace onde
