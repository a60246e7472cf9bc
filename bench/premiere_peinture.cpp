// A Qt plugin that ends the program right after its first window has been painted, so
// that the benchmark can time "up and painted" from outside without any hook in the
// program. Loaded only when asked for:
//     QT_PLUGIN_PATH=<build>/bench/plugins QT_QPA_GENERIC_PLUGINS=premierepeinture convertisseur
// With ONDE_CAPTURE=file.png it also saves what was painted.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class Guetteur : public QObject {
public:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (!m_vu && evenement->type() == QEvent::Paint && objet->isWidgetType() &&
            static_cast<QWidget*>(objet)->isWindow()) {
            m_vu = true;
            QPointer<QWidget> fenetre = static_cast<QWidget*>(objet);
            // Queued: it runs once the whole window has been painted and flushed.
            // _exit, so that nothing of the program's own ending (settings) runs.
            QMetaObject::invokeMethod(
                this,
                [fenetre] {
                    // ONDE_CAPTURE=file.png keeps what was painted, to check the timing
                    // stops on the main window
                    const QString capture = qEnvironmentVariable("ONDE_CAPTURE");
                    if (!capture.isEmpty() && fenetre)
                        fenetre->grab().save(capture);
                    std::fflush(stdout);
                    _exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_vu = false;
};

} // namespace

class PremierePeinture : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "premiere_peinture.json")
public:
    QObject* create(const QString&, const QString&) override {
        auto* guetteur = new Guetteur;
        QCoreApplication::instance()->installEventFilter(guetteur);
        return guetteur;
    }
};

#include "premiere_peinture.moc"
