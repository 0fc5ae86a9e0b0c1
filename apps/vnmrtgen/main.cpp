// vnmrtgen: the desktop host of the management-reports module.
//
//   vnmrtgen --db FILE|postgresql://user:password@host:port/database [--company CODE] [--user CODE]
//
// It does what the suite's host application does with the plug-in: loads libVNmRtgen.so, calls the load
// entry with the connection (protocol, alias, server, user, password taken from --db), the company and the
// client version, finds the form by the window id it returns and places it in its own main window, passes
// every resize of the window on through CambiarTamano, and unloads the plug-in when the window has closed.
// Exit status: 0 after a normal close, 1 when the plug-in cannot be loaded, 2 for wrong arguments.
#include "DateRoutines.h"
#include "CommandLineErrors.h"
#include "ConnectionParams.h"
#include "GeneralError.h"
#include "MaskedLocator.h"
#include "PluginLibrary.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {

// The area the form lives in: the form is not laid out by Qt but sized by the plug-in, on request.
class FormHolder : public QWidget {
public:
    FormHolder(PluginLibrary& plugin, QWidget* parent) : QWidget(parent), m_plugin(plugin) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_plugin.CambiarTamano(width(), height());
    }

private:
    PluginLibrary& m_plugin;
};

std::u16string utf16(const QString& s) {
    return s.toStdU16String();
}

QString help() {
    return QStringLiteral(
        "Uso: vnmrtgen [--db] ARCHIVO|URL [--company CÓDIGO] [--user CÓDIGO]\n"
        "\n"
        "Abre el módulo de Reportes Gerenciales en una ventana.\n"
        "\n"
        "  --db ARCHIVO|URL     base de datos: un archivo SQLite, o\n"
        "                       postgresql://usuario@servidor:puerto/base (la contraseña, mejor en\n"
        "                       PGPASSWORD o ~/.pgpass); también sin --db. Sin ninguna, en un\n"
        "                       escritorio, pregunta por el archivo\n"
        "  --company CÓDIGO     empresa con la que abre el formulario (la primera si falta)\n"
        "  --user CÓDIGO        código del usuario que firman los informes; con PostgreSQL el usuario\n"
        "                       de la URL tiene prioridad, porque es el que abre la conexión\n"
        "  --screenshot ARCHIVO guarda una imagen PNG de la ventana en ARCHIVO en cuanto se muestra y\n"
        "                       cierra la ventana\n"
        "  -h, --help           muestra esta ayuda\n"
        "  --version            muestra la versión\n"
        "\n"
        "El módulo se busca en $VNMRTGEN_PLUGIN, junto al ejecutable, en ../lib y en el árbol de\n"
        "compilación.\n");
}

} // namespace

int main(int argc, char* argv[]) {
    FijarZonaHorariaLocal();
    // Help and version need no screen: answered before the window system is opened.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help" || arg == "-help") {
            QTextStream(stdout) << help();
            return 0;
        }
        if (arg == "--version" || arg == "-version") {
            QTextStream(stdout) << versionLine(QStringLiteral("vnmrtgen")) << "\n";
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vnmrtgen"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("db"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QString(), QStringLiteral("code"));
    const QCommandLineOption userOption(QStringLiteral("user"), QString(), QStringLiteral("code"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"), QString(), QStringLiteral("file"));
    const QCommandLineOption versionOption(QStringLiteral("version"));
    const QList<QCommandLineOption> options{helpOption, versionOption, dbOption, companyOption, userOption,
                                            shotOption};
    parser.addOptions(options);
    if (!parser.parse(QApplication::arguments())) {
        err << "vnmrtgen: " << commandLineError(parser, QApplication::arguments(), options) << "\n";
        return 2;
    }
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << help();
        return 0;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << versionLine(QStringLiteral("vnmrtgen")) << "\n";
        return 0;
    }
    // The database: --db, or the one file a file manager or the desktop entry hands over; started from a
    // menu with neither, a window system asks for it (a terminal gets the usage instead).
    QString database = parser.value(dbOption);
    const QStringList files = parser.positionalArguments();
    if (database.isEmpty() && files.size() == 1)
        database = files.constFirst();
    else if (!files.isEmpty()) {
        err << "vnmrtgen: Argumento no reconocido: " << files.constLast() << ". Use --help para ver las opciones.\n";
        return 2;
    }
    if (database.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QGuiApplication::platformName() != QLatin1String("minimal")) {
        database = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Abrir base de datos de nómina"), QString(),
                                                QStringLiteral("Bases de datos SQLite (*.sqlite *.sqlite3 *.db);;"
                                                               "Todos los archivos (*)"));
        if (database.isEmpty())
            return 0; // the user cancelled
    }
    if (database.isEmpty()) {
        err << "vnmrtgen: falta --db\n\n" << help();
        return 2;
    }

    ConnectionParams connection;
    try {
        connection = ConnectionParams::fromLocator(database);
    } catch (const GeneralError& e) {
        err << "vnmrtgen: " << e.message() << "\n";
        return 2;
    }
    // The plug-in's load takes server, database, user and password only: keywords would be lost unseen.
    if (!connection.options.isEmpty()) {
        err << "vnmrtgen: las opciones de conexión de la URL (" << connection.options.constFirst().first
            << "=...) no llegan al módulo; use las variables de entorno de PostgreSQL (PGSSLMODE, PGPASSFILE, "
               "PGSERVICE...).\n";
        return 2;
    }
    if (connection.passwordInLocator)
        err << QStringLiteral("Aviso: la contraseña escrita en --db queda a la vista de otros usuarios en la lista "
                              "de procesos; use PGPASSWORD o ~/.pgpass.\n")
            << Qt::flush;
    // The load's user opens the connection; a SQLite file needs none, so there it carries the user code.
    const QString user = connection.user.isEmpty() ? parser.value(userOption) : connection.user;

    std::unique_ptr<PluginLibrary> plugin;
    try {
        plugin = std::make_unique<PluginLibrary>();
    } catch (const std::exception& e) {
        err << "vnmrtgen: " << QString::fromStdString(e.what()) << "\n";
        return 1;
    }

    const std::u16string protocol = utf16(connection.protocol), alias = utf16(connection.alias),
                         server = utf16(connection.server), login = utf16(user),
                         password = utf16(connection.password), company = utf16(parser.value(companyOption)),
                         parameters = utf16(QString()),
                         version = utf16(QStringLiteral("%1;%2").arg(
                             QStringLiteral(VNMRTGEN_VERSION), QDate::currentDate().toString(Qt::ISODate)));
    const int32_t handle =
        plugin->VOpLoadDllW(0, protocol.c_str(), alias.c_str(), server.c_str(), login.c_str(),
                            password.c_str(), company.c_str(), parameters.c_str(), version.c_str());
    QWidget* form = handle ? QWidget::find(static_cast<WId>(static_cast<uint32_t>(handle))) : nullptr;
    if (!form) {
        QMessageBox::critical(
            nullptr, QStringLiteral("Reportes Gerenciales"),
            QStringLiteral("No fue posible abrir el módulo de Reportes Gerenciales sobre %1.")
                .arg(maskedLocator(database)));
        plugin->VOpUnLoadDll();
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(form->windowTitle());
    auto* holder = new FormHolder(*plugin, &window);
    window.setCentralWidget(holder);
    form->setParent(holder);
    form->move(0, 0);
    form->show();
    window.resize(form->size());
    window.show();

    int status = 0;
    if (parser.isSet(shotOption)) {
        QTimer::singleShot(300, &window, [&] {
            if (!window.grab().save(parser.value(shotOption))) {
                err << "vnmrtgen: no se pudo guardar " << parser.value(shotOption) << "\n";
                status = 1;
            }
            window.close();
        });
    }

    status = std::max(app.exec(), status);
    // After the window has closed: the form may have asked for the close from one of its own handlers.
    plugin->VOpUnLoadDll();
    return status;
}
