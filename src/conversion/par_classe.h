#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace onde {

class Lignes;
struct ExtractionLue;
struct ParametresRun;

// The book name of a class value: the value made safe as a file name, then
// `extension`, with "Carnet_" in front when that name is the source file itself.
QString NomCarnetClasse(QStringView classe, const QString& extension, const QString& source);

// The distribution-list name of a class book: "liste_" + `NomSimple`, with each of
// , ; " < > turned to "_" and each run of spaces to one space, since the mail client
// drops a list whose name holds them.
QString NomListeClasse(QStringView NomSimple);

// The sorted book names of a distributed-pupils extraction (one per class value), from its
// lines (line 0 is the header); `source` is the path used by FichiersIdentiques. French order
// without regard to case, whatever the system's language; a name equal to an earlier one
// without regard to case is dropped, the first spelling stays. Raises Erreur("Un problème est
// survenu à la création du carnet : " + last name).
QStringList QuellesClasses(const Lignes& lignes, const QString& source, const QString& extension,
                           const QString& séparateur);

// The one rule of the class books, for the run and the class sheets alike: which book each
// class value of the extraction goes to, as its place among the books' names
// (QuellesClasses), the same for two values that make one class. Raises the message of
// QuellesClasses.
std::function<qsizetype(QStringView)> CarnetsDesClasses(const Lignes& lignes, const QString& source,
                                                        const QString& extension,
                                                        const QString& séparateur);

// The same rule for the class sheets of one action: empty unless the extraction is of
// distributed pupils, whose classes then make the run's books for `p`.
std::function<qsizetype(QStringView)> CarnetsDesFiches(const ParametresRun& p,
                                                       const ExtractionLue& extraction);

// The per-class books' folder: `outDir` as given, or `dossierCourant` (where the user's
// bare names live) when it is empty.
QString DossierDesClasses(const ParametresRun& p);

// Where the books of `listeDesCarnets` are written, in list order, as the run opens them in
// `outDir`; with `source`, a name that would take the extraction's gets "Carnet_" in front
// (as NomCarnetClasse gives it).
QStringList CheminsDesCarnets(const QStringList& listeDesCarnets, const QString& outDir,
                              const QString& source = {});

} // namespace onde
