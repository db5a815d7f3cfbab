#pragma once

#include <QStringList>
#include <QUrl>

// What a list of command-line arguments asks for once start-up has the controller.
struct CommandRequest
{
    enum Kind {
        Nothing,
        OpenAudio,
        UploadZip,
        Upload,
        FullScreen,
        QuickScreen,
        FragmentScreen,
        EditImage // "-edit FILE": the picture opens in the editor window
    };
    Kind kind = Nothing;
    QStringList files; // the voice file for OpenAudio, the uploads otherwise
};

// The program's command line: the arguments after the program path. The help switches are
// decided before anything else exists; the rest becomes one CommandRequest.
class CommandLine
{
public:
    explicit CommandLine(QStringList arguments);

    bool isEmpty() const { return m_arguments.isEmpty() && m_literalFiles.isEmpty(); }
    const QStringList &arguments() const { return m_arguments; }

    bool asksForHelp() const;
    // "-beta" without both of its values.
    bool asksForBetaHelp() const;
    bool hasBetaHosts() const;
    QString betaAuthHost() const;
    QString betaApiHost() const;
    // "-server URL": every service address on one self-hosted server. The pair is taken out of
    // the arguments, so the URL is never mistaken for a file to upload.
    bool hasServer() const { return m_hasServer; }
    // Valid only for an https address with a host.
    QUrl serverUrl() const { return m_serverUrl; }
    // "-ca-file PATH": the CA that signed a self-hosted server's certificate.
    QString caFile() const { return m_caFile; }
    // "-verbose": debug traces on (they are off by default).
    bool isVerbose() const { return m_verbose; }

    // The first rule that applies: "-updcomp", "-o", "-z", a capture switch, plain files.
    // Everything after "--" is a file, whatever it looks like. Dropped temporary screenshots
    // are traced after `filterTrace`. With `folder`, relative file names are taken as relative
    // to it (the folder a handed-over launch was started in).
    CommandRequest request(const char *filterTrace, const QString &folder = QString()) const;

    static QStringList helpLines();
    static QStringList betaHelpLines();
    static QStringList betaBannerLines(const QString &authHost, const QString &apiHost);

private:
    int betaIndex() const;
    CommandRequest requestFor(const char *filterTrace) const;

    QStringList m_arguments;
    QStringList m_literalFiles; // after "--"
    bool m_hasServer = false;
    QUrl m_serverUrl;
    QString m_caFile;
    bool m_verbose = false;
};
