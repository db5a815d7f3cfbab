/*
 * Maps a QNetworkReply error code to the message shown to the user in two steps. The switch picks
 * an English source text, and the one translate call at the end looks up its translation at run
 * time. QT_TRANSLATE_NOOP only marks each literal for the translation tools under the
 * "QApplication" context.
 */
#include "account/networkerrortext.h"

#include <QCoreApplication>

QString networkErrorText(QNetworkReply::NetworkError code)
{
    // The fallback text stays for every enumerator without a case, for example
    // ContentConflictError or ServiceUnavailableError, which reach the default branch untouched.
    const char *text = QT_TRANSLATE_NOOP("QApplication", "Uncknown error");
    // text stays a plain const char* throughout, because QT_TRANSLATE_NOOP yields its literal
    // unchanged and translates nothing by itself.
    switch (code) {
    case QNetworkReply::NoError:
        text = QT_TRANSLATE_NOOP("QApplication", "No error");
        break;
    case QNetworkReply::ConnectionRefusedError:
        text = QT_TRANSLATE_NOOP("QApplication", "Connection refused");
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = QT_TRANSLATE_NOOP("QApplication", "Remote host closed");
        break;
    case QNetworkReply::HostNotFoundError:
        text = QT_TRANSLATE_NOOP("QApplication", "Host not found");
        break;
    case QNetworkReply::TimeoutError:
        text = QT_TRANSLATE_NOOP("QApplication", "Timeout");
        break;
    case QNetworkReply::OperationCanceledError:
        text = QT_TRANSLATE_NOOP("QApplication", "Operation canceled");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = QT_TRANSLATE_NOOP("QApplication", "Ssl handshake failed");
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
        text = QT_TRANSLATE_NOOP("QApplication", "Temporary network failure");
        break;
    case QNetworkReply::UnknownNetworkError:
        text = QT_TRANSLATE_NOOP("QApplication", "Unknown network");
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
        text = QT_TRANSLATE_NOOP("QApplication", "Proxy connection refused");
        break;
    case QNetworkReply::ProxyConnectionClosedError:
        text = QT_TRANSLATE_NOOP("QApplication", "Proxy connection closed");
        break;
    case QNetworkReply::ProxyNotFoundError:
        text = QT_TRANSLATE_NOOP("QApplication", "Proxy not found");
        break;
    case QNetworkReply::ProxyTimeoutError:
        text = QT_TRANSLATE_NOOP("QApplication", "Proxy timeout");
        break;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        text = QT_TRANSLATE_NOOP("QApplication", "Proxy authentication required");
        break;
    case QNetworkReply::UnknownProxyError:
        text = QT_TRANSLATE_NOOP("QApplication", "Unknown proxy");
        break;
    case QNetworkReply::ContentAccessDenied:
        text = QT_TRANSLATE_NOOP("QApplication", "Content access denied");
        break;
    case QNetworkReply::ContentOperationNotPermittedError:
        text = QT_TRANSLATE_NOOP("QApplication", "Content operation not permitted");
        break;
    case QNetworkReply::ContentNotFoundError:
        text = QT_TRANSLATE_NOOP("QApplication", "Content not found");
        break;
    case QNetworkReply::AuthenticationRequiredError:
        text = QT_TRANSLATE_NOOP("QApplication", "Authentication required");
        break;
    case QNetworkReply::ContentReSendError:
        text = QT_TRANSLATE_NOOP("QApplication", "Content re send");
        break;
    case QNetworkReply::UnknownContentError:
        text = QT_TRANSLATE_NOOP("QApplication", "Unknown content");
        break;
    case QNetworkReply::ProtocolUnknownError:
        text = QT_TRANSLATE_NOOP("QApplication", "Protocol unknown");
        break;
    case QNetworkReply::ProtocolInvalidOperationError:
        text = QT_TRANSLATE_NOOP("QApplication", "Protocol invalid operation");
        break;
    case QNetworkReply::ProtocolFailure:
        text = QT_TRANSLATE_NOOP("QApplication", "ProtocolFailure");
        break;
    // Any code not listed above, including the HTTP-status errors, keeps the fallback chosen
    // before the switch.
    default:
        break;
    }
    // The context must equal the one used in every QT_TRANSLATE_NOOP above, or no translation is
    // found. With no translator loaded or no entry for the text, translate returns the English
    // source as it is.
    return QCoreApplication::translate("QApplication", text);
}
