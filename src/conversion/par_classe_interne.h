#pragma once
// The per-class books' own parts, for the run's .cpp files and their tests only.

#include "books/carnet.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace onde {

class Lignes;
class NomsTries;
class Rangee;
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

// The class books' names of the extraction file `NomFic`: empty when it does not exist or the
// kind is neither 1 nor 2; else QuellesClasses on its lines.
QStringList QuellesClasses(TypeExtraction type_extraction, const QString& NomFic,
                           const QString& extension, const QString& séparateur);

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

} // namespace onde
