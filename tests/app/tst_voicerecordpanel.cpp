#include "app/core.h"
#include "audio/wavheader.h"
#include "common/zeltoresources.h"

#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include "audio/pulsedaemon.h"

// The toolbar's record control against the real controller and a private PulseAudio daemon
// whose microphone is a sine: record, pause, resume and stop by clicks, with the time shown,
// leave a recording for the capture.
class TestVoiceRecordPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordPauseStopByClicks();

private:
    void click(const char *name);
    QString shown() const;

    PulseDaemon m_pulse;
    QQuickView m_view;
    Core *m_core = nullptr;
};

void TestVoiceRecordPanel::initTestCase()
{
    QVERIFY2(m_pulse.start(), qPrintable(m_pulse.error()));
    initZeltoResources();
    m_core = Core::instance();
    QVERIFY(m_core->isCanRecordAudio());
    m_view.rootContext()->setContextProperty(QStringLiteral("core"), m_core);
    m_view.setSource(QUrl(QStringLiteral("qrc:/qml/qml/Components/VoiceRecordPanel.qml")));
    QCOMPARE(m_view.status(), QQuickView::Ready);
    m_view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_view));
}

void TestVoiceRecordPanel::click(const char *name)
{
    auto *button = m_view.rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    QVERIFY(button);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QString TestVoiceRecordPanel::shown() const
{
    auto *text = m_view.rootObject()->findChild<QQuickItem *>(QStringLiteral("voiceElapsed"));
    return text ? text->property("text").toString() : QString();
}

void TestVoiceRecordPanel::recordPauseStopByClicks()
{
    VoiceSession *voice = m_core->voice();
    QCOMPARE(voice->recordState(), 0);
    QCOMPARE(shown(), QStringLiteral("0:00"));

    click("voiceRecordButton");
    QCOMPARE(voice->recordState(), 1);
    // The sine source delivers its sound in blocks of two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(shown() != QStringLiteral("0:00"), 5000);

    click("voiceRecordButton");
    QCOMPARE(voice->recordState(), 2);
    QVERIFY(shown().endsWith(QStringLiteral(" ‖")));
    click("voiceRecordButton");
    QCOMPARE(voice->recordState(), 1);

    click("voiceStopButton");
    QCOMPARE(voice->recordState(), 0);
    QVERIFY(m_core->isHaveAudioFile());
    QFile recording(m_core->getAudioFile());
    QVERIFY(recording.open(QIODevice::ReadOnly));
    const WavHeader header = WavHeader::read(recording.readAll());
    QVERIFY(header.isValid());
    QVERIFY(header.durationMs() >= 1000);
    // The time recorded stays on show until the next recording.
    QCOMPARE(shown(), voice->elapsed());
    QVERIFY(shown() != QStringLiteral("0:00"));
}

QTEST_MAIN(TestVoiceRecordPanel)
#include "tst_voicerecordpanel.moc"
