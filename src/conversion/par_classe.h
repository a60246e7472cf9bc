#pragma once

#include "books/carnet.h"
#include "books/options.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace onde {

class Lignes;
class NomsTries;
class Rangee;
struct ParametresRun;
enum class TypeExtraction : int;

// One per-class book being written.
class TNewObject {
public:
    // The book `AName` in the book folder `outDir` (empty: the current folder), in
    // `encodage`, with its distribution list "liste_" + NomSimple when `liste`.
    // Raises Erreur("Erreur à la création du carnet") when the book cannot be created.
    TNewObject(const QString& AName, const QString& outDir, Encodage encodage, bool liste);

    QString FName;     // the name the book is written under
    QString NomSimple; // the name given at creation, cut before its first "."
    std::unique_ptr<Carnet> Fichier;

    // The name a book `AName` is written under in the book folder `outDir`.
    static QString NomDuFichier(const QString& AName, const QString& outDir);
};

// The book name of a class value: the value made safe as a file name, then
// `extension`, with "Carnet_" in front when that name is the source file itself.
QString NomCarnetClasse(QStringView classe, const QString& extension, const QString& source);

// The distribution-list name of a class book: "liste_" + `NomSimple`, with each of
// , ; " < > turned to "_" and each run of spaces to one space, since the mail client
// drops a list whose name holds them.
QString NomListeClasse(QStringView NomSimple);

// The sorted book names of a distributed-pupils extraction (one per class value):
// French order without regard to case, whatever the system's language; a name equal to an earlier
// one without regard to case is dropped, the first spelling stays. Empty when `NomFic` does not
// exist or the kind is neither 1 nor 2. Raises Erreur("Un problème est survenu à la création du
// carnet : " + last name).
QStringList QuellesClasses(TypeExtraction type_extraction, const QString& NomFic,
                           const QString& extension, const QString& séparateur);
// The same on lines already loaded (line 0 is the header); `source` is the path used
// by FichiersIdentiques.
QStringList QuellesClasses(const Lignes& lignes, const QString& source, const QString& extension,
                           const QString& séparateur);

// What each class value met gave, looked up without making a text: the last one found
// first (rows often come grouped by class), then by a hash of the characters themselves.
template <typename T> class ValeursDesClasses {
public:
    const T* trouver(QStringView classe) {
        const std::u16string_view cle(classe.utf16(), size_t(classe.size()));
        if (m_derniere && m_derniere->first == cle)
            return &m_derniere->second;
        const auto trouve = m_valeurs.find(cle);
        if (trouve == m_valeurs.end())
            return nullptr;
        m_derniere = &*trouve;
        return &trouve->second;
    }
    // The value kept for `classe`, which becomes the last one found.
    const T& ajouter(QStringView classe, T valeur) {
        // the keys view texts of their own, which a deque never moves
        const QStringView texte = m_textes.emplace_back(classe.toString());
        const auto place = m_valeurs.emplace(
            std::u16string_view(texte.utf16(), size_t(texte.size())), std::move(valeur));
        m_derniere = &*place.first;
        return m_derniere->second;
    }

private:
    std::deque<QString> m_textes;
    std::unordered_map<std::u16string_view, T> m_valeurs;
    std::pair<const std::u16string_view, T>* m_derniere = nullptr;
};

// Which book each row goes to: the books of the classes of the run's loaded lines.
class Aiguillage {
public:
    // Raises the message of QuellesClasses.
    Aiguillage(const Lignes& lignes, const QString& source, const QString& extension,
               const QString& séparateur);
    ~Aiguillage();
    // A router of its own for another thread.
    Aiguillage(const Aiguillage& autre);
    Aiguillage& operator=(const Aiguillage&) = delete;
    const QStringList& noms() const;
    // The place of the row's book in noms(); -1 for a row without a class or whose class
    // has no book.
    qsizetype livre(const Rangee& champs);
    // The same for a class value.
    qsizetype livreDe(QStringView classe);

private:
    QString m_source;
    QString m_extension;
    std::unique_ptr<NomsTries> m_liste;
    ValeursDesClasses<qsizetype> m_livres; // class value as read -> place of its book
};

// Opens one book per name, in list order ("Carnet_" put in front of a name that is
// the source file).
std::vector<std::unique_ptr<TNewObject>> GestCarnets(const QStringList& listeDesCarnets,
                                                     const QString& source, const QString& outDir,
                                                     Encodage encodage, bool liste);

// The one rule of the class books, for the run and the class sheets alike: which book each
// class value of the extraction goes to, as its place among the books' names
// (QuellesClasses), the same for two values that make one class. Raises the message of
// QuellesClasses.
std::function<qsizetype(QStringView)> CarnetsDesClasses(const Lignes& lignes, const QString& source,
                                                        const QString& extension,
                                                        const QString& séparateur);

// The per-class books' folder: `outDir` as given, or the folder of bare names when it is
// empty.
QString DossierDesClasses(const ParametresRun& p);

// Where the books of `listeDesCarnets` are written, in list order, as GestCarnets opens
// them in `outDir`.
QStringList CheminsDesCarnets(const QStringList& listeDesCarnets, const QString& outDir,
                              const QString& source = {});

} // namespace onde
