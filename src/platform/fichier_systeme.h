#pragma once

// What the file layer (fichier_texte.h) asks of the system: private to src/platform/.
// fichier_texte.cpp holds what every system shares; fichier_texte_windows.cpp and
// fichier_texte_posix.cpp each hold these, and the public functions that are one system's
// through and through (EcrireFichier, SupprimerAncien, InventorierDossier,
// OuvrirEnLecture). A build compiles one of the two.

#include <QtGlobal>

#include <optional>

class QFile;
class QFileDevice;
class QString;

namespace onde::systeme {

// How many of `demandes` bytes the simulated disk still takes (all of them when no
// failure is simulated): PanneEcriture, in fichier_texte.cpp.
qint64 OctetsPermis(qint64 demandes);

// What an interrupted replacement can leave: "." + the file's name + this + a number.
inline constexpr char MarqueRemplacante[] = ".nouveau-";

enum class IssueCreation {
    Ouvert,  // created, and open in `fichier`
    NomPris, // a file has that name already: another name may do
    Echec,
};

// Creates `temporaire` for reading and writing, never over a file already there. Where files
// carry permissions, it gets those of the file `chemin` it stands for, or those a new file
// would get.
IssueCreation CreerFichierNeuf(const QString& chemin, const QString& temporaire, QFile& fichier);

// Puts `de` in place of `vers` in one step, replacing any file already there.
bool RenommerParDessus(const QString& de, const QString& vers);

// What was written to the open file is on the disk.
bool Synchroniser(QFileDevice& fichier);

// Appends the whole of `de` to `vers` by the kernel, where the system copies between
// files: true when all of it went, false on a failure. Nothing when it cannot copy
// between these files and nothing was copied: the bytes must go through the program.
std::optional<bool> CopierParLeNoyau(QFile& de, QFile& vers);

} // namespace onde::systeme
