// The upload pop-up over a real upload model: one row per upload, percentages and the minimum
// bar, a row's cancel button, and "Do not show this window".

#include "common/zeltoresources.h"
#include "settings/setting.h"
#include "upload/handlerupload.h"
#include "upload/uploadmodel.h"
#include "windows/uploadwidget.h"

#include "support/storedsetting.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestUploadWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsFollowTheModel();
    void percentages_data();
    void percentages();
    void rowCancelStopsOnlyItsUpload();
    void doNotShowIsStored();
    void modelRemovesRowsOnce();
    void textsFitInBothLanguages_data();
    void textsFitInBothLanguages();

private:
    HandlerUpload *addHandler();

    UploadModel *m_model = nullptr;
    UploadWidget *m_widget = nullptr;
    QList<HandlerUpload *> m_handlers;
};

void TestUploadWidget::init()
{
    // Reset before every test so the "Do not show" box starts unchecked, whatever
    // doNotShowIsStored wrote last time.
    Setting::instance()->setValue(QStringLiteral("show_upload"), true);
    m_model = new UploadModel(this);
    m_widget = new UploadWidget(m_model);
    // The position checked in rowsFollowTheModel, 472,20, is worked out from this tray point of
    // 600,0.
    m_widget->setTrayPos(QPoint(600, 0));
    m_widget->show();
}

void TestUploadWidget::cleanup()
{
    // The widget goes first, then the handlers, then the model: the reverse of the order init and
    // addHandler build them in.
    delete m_widget;
    qDeleteAll(m_handlers);
    m_handlers.clear();
    delete m_model;
}

HandlerUpload *TestUploadWidget::addHandler()
{
    // A handler aimed at the service target with a default UploadService; the tests drive it only
    // by its signals and setters, so no upload is started.
    auto *handler = new HandlerUpload(HandlerUpload::TargetService, UploadService());
    m_handlers << handler;
    // Adding the handler to the model is what makes the widget grow a row.
    m_model->addItem(handler);
    return handler;
}

void TestUploadWidget::rowsFollowTheModel()
{
    QVERIFY(m_widget->bars().isEmpty());
    QCOMPARE(m_widget->pos(), QPoint(472, 20));
    for (int i = 0; i < 3; ++i)
        addHandler();
    QCOMPARE(m_widget->bars().size(), 3);
    // One cancel button per row and no other push buttons, so the count of buttons tracks the
    // count of rows.
    QCOMPARE(m_widget->findChildren<QPushButton *>().size(), 3);
    QCOMPARE(m_widget->findChild<QLabel *>(QStringLiteral("lbCopy"))->text(),
             UploadWidget::tr("Link is copy"));
    QCOMPARE(m_widget->width(), 280);
    QVERIFY(m_widget->height() >= 116);

    // One finishes: the rows are rebuilt for the two left.
    emit m_handlers.at(1)->uploadComplete(m_handlers.at(1));
    QCOMPARE(m_widget->bars().size(), 2);
    QCOMPARE(m_widget->findChildren<QPushButton *>().size(), 2);
}

void TestUploadWidget::percentages_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("label");
    // With a total of 50 bytes the label reads 0%, and the bar still stands at the minimum of 18.
    QTest::newRow("total below 100 bytes") << qint64(40) << qint64(50) << 18 << "0%";
    // 50 of 1000 is 5%: the label tells the truth, but the bar is raised to the minimum of 18.
    QTest::newRow("a little: the minimum bar") << qint64(50) << qint64(1000) << 18 << "5%";
    QTest::newRow("half") << qint64(500) << qint64(1000) << 50 << "50%";
    // 37 of 100 is above the minimum, so bar and label both show 37.
    QTest::newRow("packing percent") << qint64(37) << qint64(100) << 37 << "37%";
    QTest::newRow("done") << qint64(123456789) << qint64(123456789) << 100 << "100%";
}

void TestUploadWidget::percentages()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, bar);
    QFETCH(QString, label);
    addHandler();
    HandlerUpload *handler = addHandler();
    // Only the second row gets progress, so the first row shows whether progress reaches the wrong
    // row.
    handler->setArchiveProgress(done, total);
    QCOMPARE(m_widget->bars().at(1)->value(), bar);
    QCOMPARE(m_widget->percentLabels().at(1)->text(), label);
    // The other row has not moved.
    QCOMPARE(m_widget->bars().at(0)->value(), UploadWidget::kMinimumBar);
}

void TestUploadWidget::rowCancelStopsOnlyItsUpload()
{
    HandlerUpload *first = addHandler();
    HandlerUpload *second = addHandler();
    QSignalSpy firstStopped(first, &HandlerUpload::uploadStoped);
    QSignalSpy secondStopped(second, &HandlerUpload::uploadStoped);
    QSignalSpy allCancelled(m_widget, &UploadWidget::cancelRequested);
    // Buttons are named by zero-based row, so "cancel1" belongs to the second upload.
    QTest::mouseClick(m_widget->findChild<QPushButton *>(QStringLiteral("cancel1")),
                      Qt::LeftButton);
    QCOMPARE(firstStopped.count(), 0);
    QCOMPARE(secondStopped.count(), 1);
    // A row's button stops its own handler only; the widget's cancel-all signal stays silent.
    QCOMPARE(allCancelled.count(), 0);
    QCOMPARE(m_model->countItem(), 1);
    QCOMPARE(m_widget->bars().size(), 1);
}

void TestUploadWidget::doNotShowIsStored()
{
    QCheckBox *box = m_widget->doNotShowBox();
    QVERIFY(!box->isChecked());
    QCOMPARE(box->text(), UploadWidget::tr("Do not show this window"));
    // One click stores false at once, both in Setting and in the stored text as "0".
    box->click();
    QCOMPARE(Setting::instance()->getValue(QStringLiteral("show_upload")).toBool(), false);
    QCOMPARE(storedSettingText(QStringLiteral("show_upload")), QStringLiteral("0"));
    // The window stays until the uploads end.
    QVERIFY(m_widget->isVisible());

    // A new pop-up starts from the stored choice.
    UploadWidget other(m_model);
    // The second pop-up shares the model but reads the choice from the setting, so its box starts
    // checked.
    QVERIFY(other.doNotShowBox()->isChecked());
    // Unchecking the first box writes "1" back.
    box->click();
    QCOMPARE(storedSettingText(QStringLiteral("show_upload")), QStringLiteral("1"));
}

void TestUploadWidget::modelRemovesRowsOnce()
{
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    QSignalSpy count(m_model, &UploadModel::countItemChanged);
    HandlerUpload *first = addHandler();
    HandlerUpload *second = addHandler();
    // addItem emits countItemChanged once for each item added.
    QCOMPARE(count.count(), 2);
    QCOMPARE(m_model->roleNames().value(0), QByteArray("download"));
    // Role 4 gives no data, while UploaderRole hands back the handler object itself.
    QVERIFY(!m_model->data(m_model->index(0), 4).isValid());
    QCOMPARE(m_model->data(m_model->index(1), UploadModel::UploaderRole).value<QObject *>(),
             second);

    // Completing one of two rows removes it, but the model's own uploadComplete waits for the last
    // row.
    emit first->uploadComplete(first);
    QCOMPARE(complete.count(), 0);
    // A stop after completion finds no row: nothing changes.
    first->stopUpload();
    // The third count change comes from the completion; the later stop on a removed handler adds
    // none.
    QCOMPARE(count.count(), 3);
    QCOMPARE(m_model->countItem(), 1);
    second->stopUpload();
    // The model reports completion once, when the stop empties it.
    QCOMPARE(complete.count(), 1);
    QCOMPARE(m_model->countItem(), 0);
}

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestUploadWidget)
#include "tst_uploadwidget.moc"

void TestUploadWidget::textsFitInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Russian") << QStringLiteral("ru");
    QTest::newRow("English") << QStringLiteral("en");
}

void TestUploadWidget::textsFitInBothLanguages()
{
    QFETCH(QString, language);
    // Resources are loaded first so the language switch can find its translation catalogue.
    initZeltoResources();
    Setting::instance()->setLanguage(language);
    addHandler();
    // Lets pending events run so the language change and layout settle before anything is
    // measured.
    QCoreApplication::processEvents();
    // Every text is as wide as it wants to be, inside the pop-up's 280 pixels.
    for (auto *widget :
         {static_cast<QWidget *>(m_widget->findChild<QCheckBox *>(QStringLiteral("cbDoNotShow"))),
          static_cast<QWidget *>(m_widget->findChild<QLabel *>(QStringLiteral("lbCopy")))}) {
        QVERIFY(widget);
        QVERIFY(!widget->property("text").toString().isEmpty());
        // A width at least the size hint means the text is not cut off.
        QVERIFY2(widget->width() >= widget->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                .arg(widget->property("text").toString())
                                .arg(widget->width())
                                .arg(widget->sizeHint().width())));
        // Mapping to pop-up coordinates checks that the whole widget lies inside the pop-up.
        const QRect inPopUp(widget->mapTo(m_widget, QPoint()), widget->size());
        QVERIFY(m_widget->rect().contains(inPopUp));
    }
    QCOMPARE(m_widget->width(), 280);
    // The catalogue was really in use.
    const QString shown = m_widget->findChild<QCheckBox *>(QStringLiteral("cbDoNotShow"))->text();
    QCOMPARE(shown, QCoreApplication::translate("UploadWidget", "Do not show this window"));
    // The Russian word appears only when the language is Russian, so the catalogue, not the source
    // text, was shown.
    QCOMPARE(shown.contains(QStringLiteral("показывать")), language == QLatin1String("ru"));
    // When ZELTO_KEEP_SHOTS names a directory, a picture of the pop-up is saved there for each
    // language.
    if (!qEnvironmentVariableIsEmpty("ZELTO_KEEP_SHOTS"))
        m_widget->grab().save(qEnvironmentVariable("ZELTO_KEEP_SHOTS") +
                              QStringLiteral("/upload-popup-%1.png").arg(language));
}
