#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

namespace onde {

class Lignes;
enum class TypeExtraction : int;

// What a class's contact sheet shows of a responsable: no postal address, since a sheet
// taken out of the school should carry no more personal data than a call needs.
struct ResponsableFiche {
    QString nom;
    QString prénom;
    QString téléphone;
    QString mél;
};

struct EleveFiche {
    QString nom;
    QString prénom;
    std::vector<ResponsableFiche> responsables; // in the extraction's order, 0 to 2
};

struct ClasseFiche {
    QString nom; // the first spelling met of the class
    std::vector<EleveFiche> eleves;
};

// Which class book a class value goes to, the same for two values of one class: the class
// books' own rule (conversion/par_classe.h: CarnetsDesClasses), which the front end gives
// since the sheets do not link the run. Left empty, two values equal in French without
// regard to case make one class.
using CarnetDeLaClasse = std::function<qsizetype(QStringView classe)>;

// The classes of a distributed-pupils extraction (line 0 is the header), in the order of
// the school (ClassesDansLOrdreDeLEcole), two values of one class book (`carnet`) making
// one class, named as first met. Pupils are sorted by name then first name, in French without
// regard to case; a responsable with neither name, phone nor e-mail is left out.
// Raises Erreur naming the line when a row lacks the columns of its responsables.
std::vector<ClasseFiche> ClassesDesFiches(const Lignes& lignes, QStringView séparateur,
                                          const CarnetDeLaClasse& carnet = {});

// Class names in the order of the school: PS, MS, GS, CP, CE1, CE2, CM1, CM2, each
// level's own classes before those that name another level after its code ("CE1/CE2",
// "GS-CP"), then the classes of no known level. A name is of a level when it begins, blanks and
// case aside, with its code then the end or no letter or digit (after CE1, a letter may follow:
// "CE1A"). Within each, names in French without regard to case, numbers by their value ("CP 2"
// before "CP 10"), whatever the user's locale.
QStringList ClassesDansLOrdreDeLEcole(QStringList classes);

// The lines of an e-mail address in a column where `tient` tells whether a text fits on
// one line: cut only after "@", "." or a blank, so that no line ends inside a word, and
// inside a piece only when the piece alone does not fit.
QStringList LignesAdresse(const QString& adresse, const std::function<bool(QStringView)>& tient);

// Told how many classes of how many are drawn, from the thread that draws them, before the
// first and after each; false stops the drawing. Left empty, nothing is told.
using SuiteFiches = std::function<bool(qsizetype faites, qsizetype total)>;

// The PDF of the sheets: A4 portrait, each class from a new page, fonts embedded.
// Needs a QGuiApplication; raises Erreur without one. Empty when `suite` stopped it.
QByteArray PdfFichesClasses(const std::vector<ClasseFiche>& classes, QDate date,
                            const SuiteFiches& suite = {});

// Writes the sheets of an extraction already loaded to `destination`, whole or not at all
// (EnregistrerFichier). Raises Erreur when the extraction is not one of distributed pupils
// or holds no pupil, ErreurFichier when the file cannot be written. False, the file left as
// it was, when `suite` stopped it: it is asked once more before the file is written.
bool EnregistrerFichesClasses(TypeExtraction type, const Lignes& lignes, QStringView séparateur,
                              QDate date, const QString& destination,
                              const CarnetDeLaClasse& carnet = {}, const SuiteFiches& suite = {});

// The same from the extraction's file, recognised by TypeFichier.
void EnregistrerFichesClasses(const QString& extraction, QDate date, const QString& destination);

} // namespace onde
