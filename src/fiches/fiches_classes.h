#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>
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

// The classes of a distributed-pupils extraction (line 0 is the header), in the order of
// the class books: the user's locale without regard to case, two classes equal without
// regard to case making one. Pupils are sorted by name then first name the same way; a
// responsable with neither name, phone nor e-mail is left out.
// Raises Erreur naming the line when a row lacks the columns of its responsables.
std::vector<ClasseFiche> ClassesDesFiches(const Lignes& lignes, QStringView séparateur);

// The PDF of the sheets: A4 portrait, each class from a new page, fonts embedded.
// Needs a QGuiApplication; raises Erreur without one.
QByteArray PdfFichesClasses(const std::vector<ClasseFiche>& classes, QDate date);

// Writes the sheets of an extraction already loaded to `destination`, whole or not at all
// (EnregistrerFichier). Raises Erreur when the extraction is not one of distributed pupils
// or holds no pupil, ErreurFichier when the file cannot be written.
void EnregistrerFichesClasses(TypeExtraction type, const Lignes& lignes, QStringView séparateur,
                              QDate date, const QString& destination);

// The same from the extraction's file, recognised by TypeFichier.
void EnregistrerFichesClasses(const QString& extraction, QDate date, const QString& destination);

} // namespace onde
