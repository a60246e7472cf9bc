// Every box and dialog the window shows speaks French, Qt's own buttons and labels too:
// each is shown for real and read once it is on the screen.
#include "dialogues.h"
#include "traductions.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using onde::Dialogues;

namespace {

// Every visible text of a dialog: its buttons, its labels, its tool tips.
QStringList Textes(QDialog* dialogue) {
    QStringList textes;
    for (const QAbstractButton* bouton : dialogue->findChildren<QAbstractButton*>()) {
        // isVisible() holds only while the widget and all its parents are shown, so a dialog read
        // before it is on the screen gives an empty list.
        if (!bouton->isVisible())
            continue;
        // The ampersand marks the keyboard shortcut, so "&Annuler" is compared as "Annuler";
        // text() returns a copy and the button keeps its own.
        textes << bouton->text().remove(QLatin1Char('&')) << bouton->toolTip();
    }
    for (const QLabel* etiquette : dialogue->findChildren<QLabel*>())
        if (etiquette->isVisible())
            textes << etiquette->text().remove(QLatin1Char('&'));
    // A button without a tool tip, or with an icon only, adds empty strings; they would clutter
    // the failure messages.
    textes.removeAll(QString());
    return textes;
}

} // namespace

// Every test opens a dialog through Dialogues, collects its texts from the QuandAffiche callback
// while it is open, and compares them once the opening call has returned. This relies on that call
// blocking until the dialog is closed.
class TestTextesFrancais : public QObject {
    Q_OBJECT

    QStringList lus;
    QTemporaryDir dossier;

    // Shows what `montrer` shows, reads it, then closes it.
    void lire(const std::function<void()>& montrer) {
        // Emptied first: if no dialog appears, the expected texts are missing and the test fails
        // instead of passing on what the previous row left.
        lus.clear();
        Dialogues::QuandAffiche([this](QDialog* dialogue) {
            lus = Textes(dialogue);
            // Queued, so the callback returns before the dialog begins to close; without this
            // rejection nobody would close it and montrer() would wait.
            QMetaObject::invokeMethod(dialogue, &QDialog::reject, Qt::QueuedConnection);
        });
        montrer();
        Dialogues::QuandAffiche(nullptr);
    }

private slots:
    void initTestCase() {
        // Before the first dialog is built, since a widget's texts are looked up when they are
        // set.
        onde::InstallerTraductions();
        Dialogues::ModeTest(false);
    }

    // QtTest runs boites() once for each row. The kind travels as an int and is cast back to Genre
    // there.
    void boites_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<QStringList>("attendus");
        using G = Dialogues::Genre;
        QTest::newRow("simple") << int(G::Simple) << QStringList{"OK"};
        QTest::newRow("avertissement") << int(G::Avertissement) << QStringList{"OK"};
        QTest::newRow("informations") << int(G::Information) << QStringList{"OK"};
        QTest::newRow("erreur") << int(G::Erreur) << QStringList{"OK"};
        // This row is the one that tells the languages apart: "OK" is spelled the same in both,
        // while "Fermer" would be "Close".
        QTest::newRow("erreur de style") << int(G::ErreurStyle) << QStringList{"Fermer"};
    }

    void boites() {
        QFETCH(int, genre);
        QFETCH(QStringList, attendus);
        lire([genre] { Dialogues::Boite(nullptr, Dialogues::Genre(genre), QStringLiteral("x")); });
        for (const QString& attendu : attendus)
            QVERIFY2(lus.contains(attendu), qPrintable(lus.join(u" | ")));
        QVERIFY2(!lus.contains(QStringLiteral("Close")), qPrintable(lus.join(u" | ")));
    }

    void question_ouiNon() {
        lire([] { Dialogues::Question(nullptr, QStringLiteral("Créer ?")); });
        QVERIFY2(lus.contains(QStringLiteral("Oui")) && lus.contains(QStringLiteral("Non")),
                 qPrintable(lus.join(u" | ")));
    }

    void dialogues_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<QStringList>("attendus");
        using G = Dialogues::Genre;
        // The labels come from the file dialog's own widgets, and the accepting button changes
        // with the kind: Ouvrir, Enregistrer or Choisir.
        QTest::newRow("ouvrir") << int(G::Ouvrir)
                                << QStringList{"Voir dans :", "Nom de fichier :", "Ouvrir",
                                               "Annuler"};
        QTest::newRow("enregistrer")
            << int(G::Enregistrer)
            << QStringList{"Voir dans :", "Nom de fichier :", "Enregistrer", "Annuler"};
        QTest::newRow("dossier") << int(G::Dossier)
                                 << QStringList{"Voir dans :", "Dossier :", "Choisir", "Annuler"};
    }

    void dialogues() {
        QFETCH(int, genre);
        QFETCH(QStringList, attendus);
        const QString ici = dossier.path();
        lire([genre, ici] {
            int filtre = 1;
            switch (Dialogues::Genre(genre)) {
            case Dialogues::Genre::Ouvrir:
                Dialogues::OuvrirFichier(nullptr, QStringLiteral("Ouvrir"), ici,
                                         QStringLiteral("Extraction ONDE (*.csv)|*.csv"), 1);
                break;
            case Dialogues::Genre::Enregistrer:
                Dialogues::EnregistrerFichier(nullptr, QStringLiteral("Carnet"), ici, QString(),
                                              QStringLiteral("Carnet (*.ldif)|*.ldif"), filtre,
                                              QStringLiteral("LDIF"));
                break;
            // Of the rows above, only "dossier" comes here.
            default:
                Dialogues::ChoisirDossier(nullptr, ici);
                break;
            }
        });
        for (const QString& attendu : attendus)
            QVERIFY2(lus.contains(attendu), qPrintable(lus.join(u" | ")));
        // contains() compares whole entries, so "Open" does not match a longer text holding that
        // word. "Create New Folder" is a tool tip in Qt's dialog, which is why Textes() reads
        // those as well.
        for (const char* anglais : {"Look in:", "Cancel", "Create New Folder", "Open", "Save"})
            QVERIFY2(!lus.contains(QString::fromLatin1(anglais)), qPrintable(lus.join(u" | ")));
    }

    // The dialog's detail view: sizes, kinds and dates in French whatever LANG says
    // (CTest runs this under LANG=C and LANG=en_US.UTF-8 too).
    void dialogueFichiers_colonnesEnFrancais_data() {
        QTest::addColumn<int>("genre");
        QTest::newRow("ouvrir") << int(Dialogues::Genre::Ouvrir);
        QTest::newRow("enregistrer") << int(Dialogues::Genre::Enregistrer);
    }

    void dialogueFichiers_colonnesEnFrancais() {
        QFETCH(int, genre);
        // A fresh folder for each row, not the shared `dossier`: the wait below counts on exactly
        // two entries.
        QTemporaryDir ici;
        QVERIFY(ici.isValid());
        QVERIFY(QDir(ici.path()).mkdir(QStringLiteral("classes")));
        QFile fichier(ici.filePath(QStringLiteral("extraction.csv")));
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        // 5581 / 1024 = 5.4502, shown as "5,45 Kio": the size checks both the decimal comma and
        // the unit.
        QVERIFY(fichier.write(QByteArray(5581, 'x')) == 5581);
        QVERIFY(fichier.flush()); // before the date, which a later write would change
        // 14 cannot be a month, so the expected "14/12/2026" proves that the day comes first.
        const QDateTime date(QDate(2026, 12, 14), QTime(10, 30));
        // setFileTime() needs the file open, hence the close() after it.
        QVERIFY(fichier.setFileTime(date, QFileDevice::FileModificationTime));
        fichier.close();

        QStringList entetes;
        QMap<QString, QStringList> lignes; // name → size, kind, date
        Dialogues::QuandAffiche([&](QDialog* dialogue) {
            // If no view has this name, both lists stay empty and the comparisons fail after the
            // dialog has closed.
            auto* vue = dialogue->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (vue) {
                // the folder is read in the background: its two entries, once described
                const auto pret = [vue] {
                    // Ready when both rows exist and each has its kind (column 2), as a row can
                    // appear before it is described. Rows are counted under rootIndex(), the
                    // folder shown, not from the top of the model.
                    const QAbstractItemModel* m = vue->model();
                    if (m->rowCount(vue->rootIndex()) != 2)
                        return false;
                    for (int r = 0; r < 2; ++r)
                        if (m->index(r, 2, vue->rootIndex()).data().toString().isEmpty())
                            return false;
                    return true;
                };
                // One minute is only a ceiling: the loop stops as soon as pret() holds. Events
                // must be processed here, because the callback occupies the thread that receives
                // the folder's contents.
                QDeadlineTimer limite(60000);
                while (!pret() && !limite.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                const QAbstractItemModel* m = vue->model();
                for (int c = 0; c < 4; ++c)
                    entetes << m->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < m->rowCount(vue->rootIndex()); ++r) {
                    QStringList colonnes;
                    for (int c = 1; c < 4; ++c)
                        colonnes << m->index(r, c, vue->rootIndex()).data().toString();
                    // Keyed by name, and QMap sorts its keys, so the order of the rows in the view
                    // does not matter.
                    lignes.insert(m->index(r, 0, vue->rootIndex()).data().toString(), colonnes);
                }
            }
            // Outside the `if`, so that the dialog closes even without a tree view.
            QMetaObject::invokeMethod(dialogue, &QDialog::reject, Qt::QueuedConnection);
        });
        int filtre = 1;
        if (Dialogues::Genre(genre) == Dialogues::Genre::Ouvrir)
            Dialogues::OuvrirFichier(nullptr, QStringLiteral("Ouvrir"), ici.path(),
                                     QStringLiteral("Tous les fichiers (*.*)|*.*"), 1);
        else
            Dialogues::EnregistrerFichier(nullptr, QStringLiteral("Liste"), ici.path(), QString(),
                                          QStringLiteral("Tous les fichiers (*.*)|*.*"), filtre,
                                          QStringLiteral("xlsx"));
        // The callback holds references to this function's locals and must not outlive them.
        Dialogues::QuandAffiche(nullptr);

        // The outer parentheses keep the macro from taking the commas inside the braces as its
        // own.
        QCOMPARE(entetes, (QStringList{"Nom", "Taille", "Type", "Dernière modification"}));
        QCOMPARE(lignes.keys(), (QStringList{"classes", "extraction.csv"}));
        // The folder has no size, and its date is that of the run, so only the first two columns
        // are compared.
        QCOMPARE(lignes[QStringLiteral("classes")].mid(0, 2), (QStringList{"", "Dossier"}));
        // Index 0 is the size and 2 the date. The check of the keys above has already ended the
        // test if this row is missing.
        QCOMPARE(lignes[QStringLiteral("extraction.csv")][0], QStringLiteral("5,45 Kio"));
        QCOMPARE(lignes[QStringLiteral("extraction.csv")][2], QStringLiteral("14/12/2026 10:30"));
    }
};

// The class is declared in a .cpp file, so moc's output for it has to be included below.
QTEST_MAIN(TestTextesFrancais)
#include "test_textes_francais.moc"
