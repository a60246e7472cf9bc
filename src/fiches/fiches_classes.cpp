#include "fiches/fiches_classes.h"

#include "extraction/colonnes.h"
#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "extraction/telephone.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"
#include "platform/texte.h"

#include <QBuffer>
#include <QCollator>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <utility>

// Outside any namespace, as Q_INIT_RESOURCE requires: a static library's resources are
// only linked in when something names them.
static void ChargerRessourcesPolices() {
    Q_INIT_RESOURCE(polices);
}

namespace onde {

namespace {

// French whatever the user's locale: the sheets of a school read the same on every
// computer.
QCollator CollateurFrancais(bool numerique) {
    QCollator collateur{LocaleDuProgramme()};
    collateur.setCaseSensitivity(Qt::CaseInsensitive);
    collateur.setNumericMode(numerique);
    return collateur;
}

constexpr std::array<QStringView, 8> Niveaux = {u"PS",  u"MS",  u"GS",  u"CP",
                                                u"CE1", u"CE2", u"CM1", u"CM2"};

char32_t CaractereEn(QStringView texte, qsizetype i) {
    const QChar c = texte[i];
    if (c.isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, texte[i + 1]);
    return c.unicode();
}

char32_t CaractereAvant(QStringView texte, qsizetype i) {
    const QChar c = texte[i - 1];
    if (c.isLowSurrogate() && i >= 2 && texte[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(texte[i - 2], c);
    return c.unicode();
}

// The level whose code begins at `debut` of `classe`, -1 for none.
int NiveauEn(QStringView classe, qsizetype debut) {
    for (size_t n = 0; n < Niveaux.size(); ++n) {
        const QStringView code = Niveaux[n];
        if (!classe.mid(debut).startsWith(code, Qt::CaseInsensitive))
            continue;
        const qsizetype fin = debut + code.size();
        if (fin == classe.size())
            return int(n);
        const char32_t suivant = CaractereEn(classe, fin);
        if (code.back().isDigit() ? !QChar::isDigit(suivant) : !QChar::isLetterOrNumber(suivant))
            return int(n);
    }
    return -1;
}

struct RangEcole {
    int niveau = int(Niveaux.size()); // no known level: after them all
    bool mixte = false;
};

RangEcole RangDansLEcole(QStringView classe) {
    qsizetype debut = 0;
    while (debut < classe.size() && classe[debut].isSpace())
        ++debut;
    RangEcole rang;
    const int niveau = NiveauEn(classe, debut);
    if (niveau < 0)
        return rang;
    rang.niveau = niveau;
    // Another code further on, as a word of its own or right after the first ("CE1CE2").
    const qsizetype apres = debut + Niveaux[size_t(niveau)].size();
    for (qsizetype i = apres; i < classe.size() && !rang.mixte; ++i) {
        rang.mixte = (i == apres || !QChar::isLetterOrNumber(CaractereAvant(classe, i))) &&
                     NiveauEn(classe, i) >= 0;
    }
    return rang;
}

// The places of `noms` in the order of the school.
std::vector<size_t> OrdreDeLEcole(const QStringList& noms) {
    const QCollator collateur = CollateurFrancais(true);
    struct Cle {
        RangEcole rang;
        QString nom;
        size_t place;
    };
    std::vector<Cle> cles;
    cles.reserve(size_t(noms.size()));
    for (const QString& nom : noms)
        cles.push_back({RangDansLEcole(nom), nom.trimmed(), cles.size()});
    std::sort(cles.begin(), cles.end(), [&](const Cle& a, const Cle& b) {
        if (a.rang.niveau != b.rang.niveau)
            return a.rang.niveau < b.rang.niveau;
        if (a.rang.mixte != b.rang.mixte)
            return b.rang.mixte;
        const int ordre = collateur.compare(a.nom, b.nom);
        if (ordre != 0)
            return ordre < 0;
        // "CP 2" and "CP 02", equal to the collation, in an order of their own whatever
        // the order met
        const QString& nomA = noms[qsizetype(a.place)];
        const QString& nomB = noms[qsizetype(b.place)];
        return nomA != nomB ? nomA < nomB : a.place < b.place;
    });
    std::vector<size_t> places;
    places.reserve(cles.size());
    for (const Cle& cle : cles)
        places.push_back(cle.place);
    return places;
}

[[noreturn]] void LigneIncomplete(qsizetype ligne) {
    throw Erreur(QStringLiteral("La ligne %1 de l'extraction n'a pas toutes les colonnes "
                                "des responsables des élèves.")
                     .arg(ligne + 1));
}

void LireResponsable(const Rangee& champs, qsizetype debut, qsizetype ligne, EleveFiche& eleve) {
    using C = ColonnesRepartis;
    if (champs.size() <= debut + C::Courriel)
        LigneIncomplete(ligne);
    ResponsableFiche r{
        champs[debut + C::NomFamille].toString(), champs[debut + C::Prenom].toString(),
        champs[debut + C::Telephone].toString(), champs[debut + C::Courriel].toString()};
    if (r.nom.isEmpty() && r.prénom.isEmpty() && r.téléphone.isEmpty() && r.mél.isEmpty())
        return;
    eleve.responsables.push_back(std::move(r));
}

} // namespace

std::vector<ClasseFiche> ClassesDesFiches(const Lignes& lignes, QStringView séparateur,
                                          const CarnetDeLaClasse& carnet) {
    using C = ColonnesRepartis;
    // Numbers as they are written: "CP 02" and "CP 2" make two classes, as in the books.
    const QCollator collateur = CollateurFrancais(false);
    std::vector<ClasseFiche> classes;
    QHash<QString, size_t> classeDe;        // class value as read -> its place in `classes`
    QHash<qsizetype, size_t> classeDuLivre; // a class book -> its place in `classes`
    PourChaqueRangee(lignes, séparateur, false, [&](const Rangee& champs, qsizetype ligne) {
        if (champs.size() <= C::Classe)
            LigneIncomplete(ligne);
        const QString valeur = champs[C::Classe].toString();
        auto trouve = classeDe.constFind(valeur);
        if (trouve == classeDe.cend()) {
            size_t place = 0;
            const qsizetype livre = carnet ? carnet(valeur) : -1;
            if (livre >= 0) {
                place = classeDuLivre.value(livre, classes.size());
                classeDuLivre.insert(livre, place);
            } else {
                while (place < classes.size() && collateur.compare(classes[place].nom, valeur) != 0)
                    ++place;
            }
            if (place == classes.size())
                classes.push_back(ClasseFiche{valeur, {}});
            trouve = classeDe.insert(valeur, place);
        }
        EleveFiche eleve{champs[C::NomEleve].toString(), champs[C::PrenomEleve].toString(), {}};
        LireResponsable(champs, C::Responsable0, ligne, eleve);
        if (champs.size() > C::Responsable1)
            LireResponsable(champs, C::Responsable1, ligne, eleve);
        classes[*trouve].eleves.push_back(std::move(eleve));
    });

    QStringList noms;
    noms.reserve(qsizetype(classes.size()));
    for (const ClasseFiche& classe : classes)
        noms << classe.nom;
    std::vector<ClasseFiche> triees;
    triees.reserve(classes.size());
    for (size_t place : OrdreDeLEcole(noms))
        triees.push_back(std::move(classes[place]));
    for (ClasseFiche& classe : triees) {
        std::stable_sort(classe.eleves.begin(), classe.eleves.end(),
                         [&](const EleveFiche& a, const EleveFiche& b) {
                             const int nom = collateur.compare(a.nom, b.nom);
                             return nom != 0 ? nom < 0 : collateur.compare(a.prénom, b.prénom) < 0;
                         });
    }
    return triees;
}

QStringList ClassesDansLOrdreDeLEcole(QStringList classes) {
    QStringList triees;
    triees.reserve(classes.size());
    for (size_t place : OrdreDeLEcole(classes))
        triees << std::move(classes[qsizetype(place)]);
    return triees;
}

namespace {

// The places after which an address may go on to the next line: "@", "." and blanks.
template <typename F> void PourChaqueMorceauDAdresse(QStringView adresse, F&& f) {
    qsizetype debut = 0;
    for (qsizetype i = 0; i < adresse.size(); ++i) {
        const QChar c = adresse[i];
        if (c == u'@' || c == u'.' || c.isSpace() || i + 1 == adresse.size()) {
            f(adresse.mid(debut, i + 1 - debut));
            debut = i + 1;
        }
    }
}

} // namespace

QStringList LignesAdresse(const QString& adresse, const std::function<bool(QStringView)>& tient) {
    if (tient(adresse))
        return {adresse};
    QStringList lignes;
    QString ligne;
    const auto suivie = [&](QStringView morceau) {
        QString texte = ligne;
        texte += morceau;
        return texte;
    };
    const auto ajouter = [&](QStringView morceau) {
        if (tient(suivie(morceau))) {
            ligne += morceau;
            return;
        }
        if (!ligne.isEmpty())
            lignes << std::exchange(ligne, QString());
        if (tient(morceau)) {
            ligne = morceau.toString();
            return;
        }
        // Wider than the column by itself: cut between its characters.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, morceau);
        qsizetype debut = 0;
        for (qsizetype fin = graphemes.toNextBoundary(); fin > 0;
             fin = graphemes.toNextBoundary()) {
            const QStringView lettre = morceau.mid(debut, fin - debut);
            debut = fin;
            if (!ligne.isEmpty() && !tient(suivie(lettre)))
                lignes << std::exchange(ligne, QString());
            ligne += lettre;
        }
    };
    PourChaqueMorceauDAdresse(adresse, ajouter);
    if (!ligne.isEmpty())
        lignes << ligne;
    return lignes;
}

namespace {

// The family of the fonts carried in the program, loaded once: the sheet prints the same
// wherever it is made, whatever fonts the computer has.
QString FamillePolice() {
    static const QString famille = [] {
        ChargerRessourcesPolices();
        QString nom;
        for (const char* fichier : {":/polices/DejaVuSans.ttf", ":/polices/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fichier));
            const QStringList familles = QFontDatabase::applicationFontFamilies(id);
            if (id < 0 || familles.isEmpty())
                return QString();
            nom = familles.first();
        }
        return nom;
    }();
    if (famille.isEmpty())
        throw Erreur(
            QStringLiteral("Les polices des fiches de classe n'ont pas pu être chargées."));
    return famille;
}

QString NomPrénom(const QString& nom, const QString& prénom) {
    if (prénom.isEmpty())
        return nom;
    if (nom.isEmpty())
        return prénom;
    return nom + QLatin1Char(' ') + prénom;
}

QString TitreClasse(const QString& classe) {
    return classe.isEmpty() ? QStringLiteral("Élèves sans classe")
                            : QStringLiteral("Classe ") + classe;
}

// Élève, Responsable, Téléphone, Mél.
constexpr int Colonnes = 4;
constexpr int ColonneTelephone = 2;
constexpr int ColonneMel = 3;
// The most of the page a phone column takes: any real number is far narrower.
constexpr qreal PartTelephoneMax = 0.4;

// One pupil as laid out: its sub-rows (one per responsable, at least one) and heights.
struct BlocEleve {
    QString eleve;
    std::vector<std::array<QString, Colonnes - 1>> lignes;
    std::vector<qreal> hauteurs;
    qreal hauteur = 0;
};

class Mise {
public:
    Mise(QPdfWriter& ecrivain, QPainter& peintre, QDate date)
        : m_peintre(peintre), m_date(date.toString(QStringLiteral("dd/MM/yyyy"))) {
        const QString famille = FamillePolice();
        m_texte = QFont(famille);
        m_texte.setPointSizeF(10);
        // Any letter spacing turns ligatures off: "fi" stays two letters that a reader can
        // search for and copy.
        m_texte.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
        m_gras = m_texte;
        m_gras.setBold(true);
        m_titre = m_gras;
        m_titre.setPointSizeF(16);
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_option.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // a phone number goes on to the next line only at a blank, should it ever not fit
        m_optionTelephone = m_option;
        m_optionTelephone.setWrapMode(QTextOption::WordWrap);

        const qreal mm = ecrivain.resolution() / 25.4;
        m_marge = 1.5 * mm;
        m_jeu = 0.2 * mm;
        m_largeur = ecrivain.width();
        m_hauteur = ecrivain.height();
        m_entete = {QStringLiteral("Élève"), QStringLiteral("Responsable"),
                    QStringLiteral("Téléphone"), QStringLiteral("Mél")};
        m_hPied = 2 * mm + hauteurTexte(Rappel(), m_largeur, m_texte) +
                  QFontMetricsF(m_texte, &ecrivain).height();
    }

    void classe(const ClasseFiche& classe, bool premiere, QPdfWriter& ecrivain) {
        colonnes(classe);
        std::vector<BlocEleve> blocs;
        blocs.reserve(classe.eleves.size());
        for (const EleveFiche& eleve : classe.eleves)
            blocs.push_back(bloc(eleve));

        const QString titre = TitreClasse(classe.nom);
        const qsizetype n = qsizetype(classe.eleves.size());
        const QString sousTitre =
            QStringLiteral("Fiche de contacts du %1 — %2 %3")
                .arg(m_date)
                .arg(n)
                .arg(n > 1 ? QStringLiteral("élèves") : QStringLiteral("élève"));
        const qreal hTitre = hauteurTexte(titre, m_largeur, m_titre) +
                             hauteurTexte(sousTitre, m_largeur, m_texte) + 2 * m_marge;
        const qreal bas = m_hauteur - m_hPied;

        // The pages first, for "page 2 / 3"; a pupil's rows stay together.
        std::vector<std::vector<size_t>> pages(1);
        qreal y = hTitre + m_hEntete;
        for (size_t i = 0; i < blocs.size(); ++i) {
            if (y + blocs[i].hauteur > bas && !pages.back().empty()) {
                pages.emplace_back();
                y = m_hEntete;
            }
            pages.back().push_back(i);
            y += blocs[i].hauteur;
        }

        for (size_t p = 0; p < pages.size(); ++p) {
            if (!premiere || p > 0)
                ecrivain.newPage();
            y = 0;
            if (p == 0) {
                y += texte(titre, 0, y, m_largeur, m_titre);
                y += texte(sousTitre, 0, y, m_largeur, m_texte) + 2 * m_marge;
            }
            y = entete(y);
            for (size_t i : pages[p])
                y = dessiner(blocs[i], y);
            pied(titre, int(p) + 1, int(pages.size()));
        }
    }

private:
    static QString Rappel() {
        return QStringLiteral("Données personnelles : document à garder avec soin, "
                              "à ne pas diffuser et à détruire après usage.");
    }

    const QTextOption& option(int colonne) const {
        return colonne == ColonneTelephone ? m_optionTelephone : m_option;
    }

    qreal hauteurTexte(const QString& texte, qreal largeur, const QFont& police,
                       const QTextOption* option = nullptr) {
        m_peintre.setFont(police);
        const qreal ligne = m_peintre.fontMetrics().height();
        if (texte.isEmpty())
            return ligne;
        return std::max(
            ligne,
            m_peintre.boundingRect(QRectF(0, 0, largeur, 1e9), texte, option ? *option : m_option)
                .height());
    }

    qreal hauteurCellule(const QString& texte, int colonne, const QFont& police) {
        return hauteurTexte(texte, m_l[size_t(colonne)] - 2 * m_marge, police, &option(colonne)) +
               2 * m_marge;
    }

    // The width `texte` takes on one line, laid out as drawText lays it out, with room
    // for the rounding of the layout.
    qreal largeurSurUneLigne(QStringView texte, const QFont& police) {
        if (texte.isEmpty())
            return 0;
        QTextLayout mise(texte.toString(), police, m_peintre.device());
        QTextOption uneLigne = m_option;
        uneLigne.setWrapMode(QTextOption::NoWrap);
        mise.setTextOption(uneLigne);
        mise.beginLayout();
        QTextLine ligne = mise.createLine();
        ligne.setLineWidth(m_largeur);
        const qreal largeur = ligne.naturalTextWidth();
        mise.endLayout();
        return largeur + m_jeu;
    }

    // The columns share the page's width by what they hold: each as wide as its widest
    // text when all fit, else each at least as wide as its widest word (the phone column
    // as its widest number, which is never cut) and the rest of the page shared by how
    // much more each would take.
    void colonnes(const ClasseFiche& classe) {
        std::array<qreal, Colonnes> souhait{}, minimum{};
        const auto mesurer = [&](int colonne, const QString& texte, const QFont& police) {
            const qreal entier = largeurSurUneLigne(texte, police) + 2 * m_marge;
            qreal& min = minimum[size_t(colonne)];
            souhait[size_t(colonne)] = std::max(souhait[size_t(colonne)], entier);
            if (colonne == ColonneTelephone) {
                min = std::max(min, std::min(entier, PartTelephoneMax * m_largeur));
            } else if (colonne == ColonneMel) {
                PourChaqueMorceauDAdresse(texte, [&](QStringView morceau) {
                    min = std::max(min, largeurSurUneLigne(morceau, police) + 2 * m_marge);
                });
            } else {
                // a name goes on to the next line where the layout may break it: at a
                // blank, after a hyphen
                QTextBoundaryFinder coupures(QTextBoundaryFinder::Line, texte);
                qsizetype debut = 0;
                for (qsizetype fin = coupures.toNextBoundary(); fin > 0;
                     fin = coupures.toNextBoundary()) {
                    const QStringView mot = QStringView(texte).mid(debut, fin - debut).trimmed();
                    min = std::max(min, largeurSurUneLigne(mot, police) + 2 * m_marge);
                    debut = fin;
                }
            }
        };
        for (int c = 0; c < Colonnes; ++c)
            mesurer(c, m_entete[size_t(c)], m_gras);
        for (const EleveFiche& eleve : classe.eleves) {
            mesurer(0, NomPrénom(eleve.nom, eleve.prénom), m_texte);
            for (const ResponsableFiche& r : eleve.responsables) {
                mesurer(1, NomPrénom(r.nom, r.prénom), m_texte);
                mesurer(ColonneTelephone, TelephoneEnPaires(r.téléphone), m_texte);
                mesurer(ColonneMel, r.mél, m_texte);
            }
        }
        qreal totalSouhait = 0, totalMinimum = 0;
        for (int c = 0; c < Colonnes; ++c) {
            totalSouhait += souhait[size_t(c)];
            totalMinimum += minimum[size_t(c)];
        }
        qreal x = 0;
        for (int c = 0; c < Colonnes; ++c) {
            const qreal s = souhait[size_t(c)], min = minimum[size_t(c)];
            qreal& l = m_l[size_t(c)];
            const qreal minTelephone = minimum[size_t(ColonneTelephone)];
            if (totalSouhait <= m_largeur)
                l = s + (m_largeur - totalSouhait) * s / totalSouhait;
            else if (totalMinimum <= m_largeur)
                l = min + (m_largeur - totalMinimum) * (s - min) / (totalSouhait - totalMinimum);
            else if (c == ColonneTelephone)
                l = min;
            else // words wider than the page: the phone column keeps its own
                l = (m_largeur - minTelephone) * min / (totalMinimum - minTelephone);
            m_x[size_t(c)] = x;
            x += l;
        }
        m_hEntete = 0;
        for (int c = 0; c < Colonnes; ++c)
            m_hEntete = std::max(m_hEntete, hauteurCellule(m_entete[size_t(c)], c, m_gras));
    }

    BlocEleve bloc(const EleveFiche& eleve) {
        BlocEleve b;
        b.eleve = NomPrénom(eleve.nom, eleve.prénom);
        for (const ResponsableFiche& r : eleve.responsables)
            b.lignes.push_back(
                {NomPrénom(r.nom, r.prénom), TelephoneEnPaires(r.téléphone), adresse(r.mél)});
        if (b.lignes.empty())
            b.lignes.push_back({});
        for (const auto& ligne : b.lignes) {
            qreal h = 0;
            for (int c = 1; c < Colonnes; ++c)
                h = std::max(h, hauteurCellule(ligne[size_t(c - 1)], c, m_texte));
            b.hauteurs.push_back(h);
            b.hauteur += h;
        }
        const qreal hEleve = hauteurCellule(b.eleve, 0, m_texte);
        if (hEleve > b.hauteur) {
            b.hauteurs.back() += hEleve - b.hauteur;
            b.hauteur = hEleve;
        }
        return b;
    }

    // Whether `texte` takes one line of the e-mail column, laid out as drawText lays it out.
    bool tientDansLaColonneMel(QStringView texte) {
        if (texte.isEmpty())
            return true;
        QTextLayout mise(texte.toString(), m_texte, m_peintre.device());
        mise.setTextOption(m_option);
        mise.beginLayout();
        QTextLine ligne = mise.createLine();
        ligne.setLineWidth(m_l[size_t(ColonneMel)] - 2 * m_marge);
        const bool tient = ligne.textLength() >= texte.size();
        mise.endLayout();
        return tient;
    }

    // An address is one word to Qt, which would cut it anywhere: its lines made here end
    // where a reader expects them.
    QString adresse(const QString& mél) {
        return LignesAdresse(mél,
                             [this](QStringView texte) { return tientDansLaColonneMel(texte); })
            .join(QLatin1Char('\n'));
    }

    // Draws wrapped text; the height it took.
    qreal texte(const QString& texte, qreal x, qreal y, qreal largeur, const QFont& police,
                const QTextOption* option = nullptr) {
        const qreal h = hauteurTexte(texte, largeur, police, option);
        m_peintre.drawText(QRectF(x, y, largeur, h), texte, option ? *option : m_option);
        return h;
    }

    void cellule(const QString& contenu, int colonne, qreal y, qreal h, const QFont& police) {
        const QRectF cadre(m_x[size_t(colonne)], y, m_l[size_t(colonne)], h);
        m_peintre.drawRect(cadre);
        texte(contenu, cadre.x() + m_marge, y + m_marge, cadre.width() - 2 * m_marge, police,
              &option(colonne));
    }

    qreal entete(qreal y) {
        m_peintre.fillRect(QRectF(0, y, m_largeur, m_hEntete), QColor(0xdd, 0xdd, 0xdd));
        for (int c = 0; c < Colonnes; ++c)
            cellule(m_entete[size_t(c)], c, y, m_hEntete, m_gras);
        return y + m_hEntete;
    }

    qreal dessiner(const BlocEleve& b, qreal y) {
        cellule(b.eleve, 0, y, b.hauteur, m_texte);
        qreal yl = y;
        for (size_t i = 0; i < b.lignes.size(); ++i) {
            for (int c = 1; c < Colonnes; ++c)
                cellule(b.lignes[i][size_t(c - 1)], c, yl, b.hauteurs[i], m_texte);
            yl += b.hauteurs[i];
        }
        return y + b.hauteur;
    }

    void pied(const QString& titre, int page, int pages) {
        const qreal ligne = QFontMetricsF(m_texte, m_peintre.device()).height();
        qreal y = m_hauteur - m_hPied + ligne / 2;
        m_peintre.setFont(m_texte);
        const QString gauche = QStringLiteral("%1 — page %2 / %3").arg(titre).arg(page).arg(pages);
        const qreal lDate = m_peintre.fontMetrics().horizontalAdvance(m_date) + m_marge;
        m_peintre.drawText(QRectF(0, y, m_largeur - lDate, ligne), Qt::AlignLeft | Qt::AlignTop,
                           m_peintre.fontMetrics().elidedText(gauche, Qt::ElideMiddle,
                                                              int(m_largeur - lDate - m_marge)));
        m_peintre.drawText(QRectF(0, y, m_largeur, ligne), Qt::AlignRight | Qt::AlignTop, m_date);
        texte(Rappel(), 0, y + ligne, m_largeur, m_texte);
    }

    QPainter& m_peintre;
    QString m_date;
    QFont m_texte, m_gras, m_titre;
    QTextOption m_option, m_optionTelephone;
    qreal m_marge = 0, m_jeu = 0, m_largeur = 0, m_hauteur = 0, m_hEntete = 0, m_hPied = 0;
    std::array<qreal, Colonnes> m_x{}, m_l{};
    std::array<QString, Colonnes> m_entete;
};

} // namespace

QByteArray PdfFichesClasses(const std::vector<ClasseFiche>& classes, QDate date,
                            const SuiteFiches& suite) {
    const qsizetype total = qsizetype(classes.size());
    qsizetype faites = 0;
    const auto continuer = [&] { return !suite || suite(faites, total); };
    if (!continuer())
        return {};
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Erreur(QStringLiteral("Les fiches de classe ne peuvent être faites que par un "
                                    "programme graphique (QGuiApplication)."));
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter ecrivain(&tampon);
        ecrivain.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        ecrivain.setResolution(600);
        ecrivain.setTitle(QStringLiteral("Fiches de classe"));
        ecrivain.setCreator(QStringLiteral("Convertisseur ONDE"));
        QPainter peintre;
        if (!peintre.begin(&ecrivain))
            throw Erreur(QStringLiteral("Les fiches de classe n'ont pas pu être mises en page."));
        QPen trait(Qt::black);
        trait.setWidthF(ecrivain.resolution() / 300.0);
        peintre.setPen(trait);
        Mise mise(ecrivain, peintre, date);
        bool premiere = true;
        for (const ClasseFiche& classe : classes) {
            mise.classe(classe, premiere, ecrivain);
            premiere = false;
            ++faites;
            if (!continuer())
                return {};
        }
        peintre.end();
    }
    return tampon.data();
}

bool EnregistrerFichesClasses(TypeExtraction type, const Lignes& lignes, QStringView séparateur,
                              QDate date, const QString& destination,
                              const CarnetDeLaClasse& carnet, const SuiteFiches& suite) {
    if (type != TypeExtraction::ElevesRepartis)
        throw Erreur(QStringLiteral("Les fiches de classe se font à partir d'une extraction des "
                                    "élèves répartis dans les classes : cette extraction n'en "
                                    "est pas une."));
    const std::vector<ClasseFiche> classes = ClassesDesFiches(lignes, séparateur, carnet);
    if (classes.empty())
        throw Erreur(QStringLiteral("L'extraction ne contient aucun élève : il n'y a pas de "
                                    "fiche de classe à faire."));
    const QByteArray pdf = PdfFichesClasses(classes, date, suite);
    // the last moment a stop is heard
    if (pdf.isEmpty() || (suite && !suite(qsizetype(classes.size()), qsizetype(classes.size()))))
        return false;
    EnregistrerFichier(destination, pdf);
    return true;
}

void EnregistrerFichesClasses(const QString& extraction, QDate date, const QString& destination) {
    if (!QFileInfo::exists(extraction))
        throw ErreurFichier::Ouverture(extraction);
    Reconnaissance reconnue;
    try {
        reconnue = TypeFichier(extraction);
    } catch (const ErreurIndex&) {
        // an empty file: no header to recognise
    }
    const Lignes lignes = reconnue.reconnue() ? ChargerExtraction(extraction) : Lignes();
    EnregistrerFichesClasses(reconnue.type, lignes, reconnue.séparateur, date, destination);
}

} // namespace onde
