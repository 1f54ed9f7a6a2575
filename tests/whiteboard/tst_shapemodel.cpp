/*
 * Checks the shape models on their own: starting values, which setter calls emit signals, and the
 * arithmetic of scaling and transforming. Qt Test runs a test once per row of the like-named
 * function ending in _data, so inputs and expected results sit in those tables. A test first
 * brings a model to a known state, then attaches a SignalLog, acts, and compares the recorded
 * signal names and the values read back. That order matters, because setting up emits signals too.
 */
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/SignalLog.h"
#include "whiteboard/shapes/FixedShapeModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/ShapeProperties.h"
#include "whiteboard/shapes/TextModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

using ModelChange = std::function<void(ShapeModel&)>;
// QTest::addColumn and QFETCH carry cells as QVariant, so the std::function type has to be known
// to the meta-type system.
Q_DECLARE_METATYPE(ModelChange)

namespace {

// Stands in for the base class where a test wants no subclass behaviour. Its addPoint ignores the
// point, so position and size come from the setters alone.
class TestModel : public ShapeModel
{
public:
    void addPoint(const QPointF&) override { }
};

QPointF unsetPoint()
{
    return QPointF(ShapeJson::unset, ShapeJson::unset);
}

} // namespace

class TestShapeModel : public QObject
{
    Q_OBJECT

private slots:
    void newModel()
    {
        // The two clock readings bracket the construction, so the creation date can be checked
        // without a fixed clock.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        RectangleModel model;
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        // The pattern accepts lower-case hex digits in braces only, the same form that
        // idTextRoundTrip expects back from id().
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                    .match(QString::fromLatin1(model.id()))
                    .hasMatch());
        QVERIFY(model.id() != RectangleModel().id());
        QVERIFY(model.externalId().isEmpty());
        QCOMPARE(model.type(), int(MoxelTypes::Rectangle));
        QCOMPARE(model.position(), unsetPoint());
        QCOMPARE(model.size(), QSizeF(DBL_MAX, DBL_MAX));
        QCOMPARE(model.lineColor(), QColor(Qt::white));
        QCOMPARE(model.brushColor(), QColor(Qt::black));
        QCOMPARE(model.lineWidth(), 0); // the stored -1 shows in the JSON only
        QCOMPARE(model.currentState(), int(MoxelTypes::Drawing));
        QCOMPARE(model.rotation(), 0.0);
        QCOMPARE(model.scale(), 1.0);
        QVERIFY(model.creationDate() >= before && model.creationDate() <= after);
        // Creation dates can hold fractions of a millisecond while QCOMPARE wants the same type on
        // both sides, hence the cast.
        QCOMPARE(model.modificationDate(), qint64(model.creationDate()));
        QCOMPARE(model.uploadingPercent(), 0.0);
        QCOMPARE(model.downloadingPercent(), 0.0);
        QCOMPARE(model.text(), QString());
        QCOMPARE(model.startPoint(), unsetPoint());
        QCOMPARE(model.endPoint(), unsetPoint());
    }

    void idTextRoundTrip()
    {
        TestModel model;
        model.setId("{6f1c6b1a-2b8e-4c55-9a3e-0d7e51f0a2b4}");
        QCOMPARE(model.id(), QByteArray("{6f1c6b1a-2b8e-4c55-9a3e-0d7e51f0a2b4}"));
        // Upper-case input is taken as the same id and comes back in lower case, so ids can be
        // compared as bytes.
        model.setId("{6F1C6B1A-2B8E-4C55-9A3E-0D7E51F0A2B4}");
        QCOMPARE(model.id(), QByteArray("{6f1c6b1a-2b8e-4c55-9a3e-0d7e51f0a2b4}"));
    }

    void shapePropertiesNeverCopyANegativeWidth()
    {
        const ShapeProperties defaults;
        QCOMPARE(defaults.lineColor(), QColor(Qt::white));
        QCOMPARE(defaults.brushColor(), QColor(Qt::black));
        QCOMPARE(defaults.lineWidth(), 0);

        // The getter reports 0 for -7. The copy below shows that the negative number is not
        // carried along behind the getter either: 0 + 1 gives 1, where -7 + 1 would still read as
        // 0.
        ShapeProperties negative(Qt::red, Qt::blue, -7);
        QCOMPARE(negative.lineWidth(), 0);
        ShapeProperties copy(negative);
        copy.setLineWidth(copy.lineWidth() + 1); // a copy starts from 0, not from -7
        QCOMPARE(copy.lineWidth(), 1);
        ShapeProperties assigned;
        assigned = ShapeProperties(Qt::green, Qt::yellow, 12);
        QCOMPARE(assigned.lineWidth(), 12);
        QCOMPARE(assigned.lineColor(), QColor(Qt::green));

        TestModel model;
        // The model may store -1, yet the properties taken from it report 0.
        model.setLineWidth(-1);
        QCOMPARE(model.properties().lineWidth(), 0);
        QCOMPARE(model.properties().lineColor(), QColor(Qt::white));
    }

    // Which setters emit, and how often, for a value equal to or near the stored one.
    void setterChangeRules_data()
    {
        // A row's function runs on a model at (10, 20) with size 100 x 50, prepared by
        // setterChangeRules. The limits in the rows below depend on those numbers.
        QTest::addColumn<ModelChange>("change");
        QTest::addColumn<QStringList>("emitted");

        QTest::newRow("same type still emits") << ModelChange([](ShapeModel& m) { m.setType(m.type()); })
                                               << QStringList { "typeChanged" };
        QTest::newRow("position 1e-13 away") << ModelChange([](ShapeModel& m) {
            m.setPosition(m.position() + QPointF(1e-13, -1e-13));
        }) << QStringList {};
        // Position is compared more strictly than qFuzzyCompare would do it. At y = 20 a step of
        // 1e-11 gives 1e-11 * 1e12 = 10, which is not above 20, so qFuzzyCompare would call the
        // values equal, yet the signal is expected.
        QTest::newRow("position 1e-11 away") << ModelChange([](ShapeModel& m) {
            m.setPosition(m.position() + QPointF(0, 1e-11));
        }) << QStringList { "positionChanged" };
        // qFuzzyCompare treats values as equal while difference * 1e12 is at most the smaller
        // value. Here that is 10 against 100, so nothing is emitted.
        QTest::newRow("size within qFuzzyCompare") << ModelChange([](ShapeModel& m) {
            m.setSize(QSizeF(100 + 1e-11, 50));
        }) << QStringList {};
        // The same sum gives 1000 against 100, so this step counts as a change.
        QTest::newRow("size beyond qFuzzyCompare") << ModelChange([](ShapeModel& m) {
            m.setSize(QSizeF(100 + 1e-9, 50));
        }) << QStringList { "sizeChanged" };
        // A new model stores a width of -1, so setting -1 again is no change although lineWidth()
        // reads 0.
        QTest::newRow("same colours and width") << ModelChange([](ShapeModel& m) {
            m.setLineColor(Qt::white);
            m.setBrushColor(Qt::black);
            m.setLineWidth(-1);
        }) << QStringList {};
        // Transparent black differs from the default black in alpha alone, and that is enough to
        // emit. Width 0 emits as well, because it is compared with the stored -1 and not with the
        // 0 that the getter returns.
        QTest::newRow("colours and width") << ModelChange([](ShapeModel& m) {
            m.setLineColor(Qt::red);
            m.setBrushColor(QColor(0, 0, 0, 0));
            m.setLineWidth(0);
        }) << QStringList { "lineColorChanged", "brushColorChanged", "lineWidthChanged" };
        // Setting 0 again is silent, while 1e-300 emits. One signal from two calls shows that no
        // tolerance is applied.
        QTest::newRow("rotation compared exactly") << ModelChange([](ShapeModel& m) {
            m.setRotation(0);
            m.setRotation(1e-300);
        }) << QStringList { "rotationChanged" };
        // Where a setter is called twice, the first call repeats the current value and must stay
        // silent. The creation date moves by half a millisecond, which would be lost if it were
        // kept as an integer.
        QTest::newRow("state, dates, progress") << ModelChange([](ShapeModel& m) {
            m.setCurrentState(MoxelTypes::Drawing);
            m.setCurrentState(MoxelTypes::Selected);
            m.setCreationDate(m.creationDate() + 0.5);
            m.setModificationDate(m.modificationDate());
            m.setModificationDate(m.modificationDate() + 1);
            m.setUploadingPercent(0);
            m.setUploadingPercent(12.5);
            m.setDownloadingPercent(99);
        }) << QStringList { "currentStateChanged", "creationDateChanged", "modificationDateChanged",
                            "uploadingPercentChanged", "downloadingPercentChanged" };
    }

    void setterChangeRules()
    {
        QFETCH(ModelChange, change);
        QFETCH(QStringList, emitted);
        TestModel model;
        // Position and size are set before the log is attached, so their signals are not counted.
        model.setPosition(QPointF(10, 20));
        model.setSize(QSizeF(100, 50));
        SignalLog log(&model);
        change(model);
        QStringList expected = emitted;
        // Both lists are sorted, so a row states which signals come but not in which order;
        // emitAllChangedOrder covers order.
        expected.sort();
        QCOMPARE(log.sorted(), expected);
    }

    void emitAllChangedOrder_data()
    {
        QTest::addColumn<QString>("modelClass");
        QTest::addColumn<QStringList>("order");

        // The list is compared exactly and in sequence, so adding, dropping or moving an emission
        // in emitAllChanged means changing it here.
        const QStringList base { "typeChanged",         "positionChanged",       "sizeChanged",
                                 "rotationChanged",     "lineColorChanged",      "lineWidthChanged",
                                 "brushColorChanged",   "currentStateChanged",   "creationDateChanged",
                                 "modificationDateChanged", "uploadingPercentChanged" };
        QTest::newRow("shape") << "ShapeModel" << base;
        // Signals of a subclass are expected after the complete base list, never in between.
        QTest::newRow("two-point") << "RectangleModel" << (base + QStringList { "startPointChanged", "endPointChanged" });
        QTest::newRow("text") << "TextModel" << (base + QStringList { "textChanged", "backgroundColorChanged" });
        QTest::newRow("post-it") << "PostItModel" << (base + QStringList { "textChanged", "backgroundColorChanged" });
        QTest::newRow("pen") << "PenModel" << base;
        QTest::newRow("picture") << "ImageModel" << base;
        QTest::newRow("office document") << "OfficeDocumentModel" << base;
    }

    void emitAllChangedOrder()
    {
        QFETCH(QString, modelClass);
        QFETCH(QStringList, order);
        std::unique_ptr<ShapeModel> model;
        // The last branch takes whatever name is left, so a row for a further class needs its own
        // branch before it.
        if (modelClass == "ShapeModel")
            model = std::make_unique<TestModel>();
        else if (modelClass == "RectangleModel")
            model = std::make_unique<RectangleModel>();
        else if (modelClass == "TextModel")
            model = std::make_unique<TextModel>();
        else if (modelClass == "PostItModel")
            model = std::make_unique<PostItModel>();
        else if (modelClass == "PenModel")
            model = std::make_unique<PenModel>();
        else if (modelClass == "ImageModel")
            model = std::make_unique<ImageModel>();
        else
            model = std::make_unique<OfficeDocumentModel>();

        SignalLog log(model.get());
        model->emitAllChanged();
        QCOMPARE(log.names, order);
    }

    // Starts from a box at (10, 10) of 100 x 50, whose centre is (60, 35). With false as second
    // argument the centre stays put: half the size is 50 x 25, so the corner moves to (60 - 25, 35
    // - 12.5) = (35, 22.5).
    void setScaleWorkedExample()
    {
        TestModel model;
        model.setPosition(QPointF(10, 10));
        model.setSize(QSizeF(100, 50));
        model.setLineWidth(3);
        SignalLog log(&model);
        model.setScale(0.5, false);
        QCOMPARE(model.lineWidth(), 2); // 1.5 is raised to 2.0
        QCOMPARE(model.position(), QPointF(35, 22.5));
        QCOMPARE(model.size(), QSizeF(50, 25));
        QCOMPARE(model.scale(), 0.5);
        // Line width is announced before the geometry, and the list has no signal for the scale
        // itself.
        QCOMPARE(log.names, (QStringList { "lineWidthChanged", "positionChanged", "sizeChanged" }));

        // The factor replaces the stored scale.
        model.setScale(2, true);
        // The stored scale becomes 2, not 0.5 * 2 = 1, but size and width grow from their current
        // values: 50 x 25 to 100 x 50, and 2 to 4. With true the corner stays where it was.
        QCOMPARE(model.scale(), 2.0);
        QCOMPARE(model.position(), QPointF(35, 22.5));
        QCOMPARE(model.size(), QSizeF(100, 50));
        QCOMPARE(model.lineWidth(), 4);
    }

    void setScaleLineWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("scaled");

        // -1 * 3 is below the minimum of 2 that scaling enforces, so the result is 2.
        QTest::newRow("unset width becomes 2") << -1 << 3.0 << 2;
        // 5 * 1.5 = 7.5 becomes 7; rounding to nearest would give 8.
        QTest::newRow("truncated toward zero") << 5 << 1.5 << 7;
        QTest::newRow("large widths stay within range") << 9000 << 100.0 << ShapeJson::maxLineWidth;
        // Twice the widest int does not fit in an int, so the limit has to apply before the
        // product is converted back.
        QTest::newRow("widest int") << std::numeric_limits<int>::max() << 2.0 << ShapeJson::maxLineWidth;
    }

    void setScaleLineWidth()
    {
        QFETCH(int, width);
        QFETCH(double, factor);
        QFETCH(int, scaled);
        TestModel model;
        model.setPosition(QPointF(0, 0));
        model.setSize(QSizeF(10, 10));
        model.setLineWidth(width);
        model.setScale(factor, true);
        QCOMPARE(model.lineWidth(), scaled);
    }

    // A factor that arrives with another hub's gesture and that the JSON could not carry.
    void setScaleRefusesAbsurdFactors_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        // This factor is finite, so a check for NaN and infinity alone would let it through.
        QTest::newRow("1e308") << 1e308;
    }

    void setScaleRefusesAbsurdFactors()
    {
        QFETCH(double, factor);
        RectangleModel model;
        model.addPoint(QPointF(100, 100));
        model.addPoint(QPointF(300, 200));
        model.setLineWidth(3);
        SignalLog log(&model);
        // Has to be announced before the call. Qt Test fails the test when an announced message
        // does not arrive, so the warning is checked as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("scale factor refused")));
        model.setScale(factor, false);
        // An empty log and unchanged values show that the factor is refused before anything is
        // modified. The size 272 x 172 is the 200 x 100 between the two points plus 36 on each
        // side.
        QCOMPARE(log.names, QStringList());
        QCOMPARE(model.scale(), 1.0);
        QCOMPARE(model.size(), QSizeF(272, 172));
        QCOMPARE(model.endPoint(), QPointF(236, 136));
    }

    void setScaleOfTwoPointAndPenModels()
    {
        RectangleModel rectangle;
        rectangle.addPoint(QPointF(100, 100));
        rectangle.addPoint(QPointF(300, 200));
        // The spies are created after the points were added, so they count the signals of setScale
        // alone.
        QSignalSpy start(&rectangle, &FixedShapeModel::startPointChanged);
        QSignalSpy end(&rectangle, &FixedShapeModel::endPointChanged);
        rectangle.setScale(2, true);
        // Start and end are measured from the shape's own corner: (36, 36) and (236, 136) before
        // the call, both doubled here.
        QCOMPARE(rectangle.startPoint(), QPointF(72, 72));
        QCOMPARE(rectangle.endPoint(), QPointF(472, 272));
        QCOMPARE(start.count(), 1);
        QCOMPARE(end.count(), 1);

        // Stroke points scale about the canvas origin, not about the shape.
        PenModel pen;
        // The factor multiplies the coordinates directly: (10, 20) becomes (5, 10). Scaling about
        // the stroke's centre (3, 13) would give (6.5, 16.5) instead.
        pen.addPoint(QPointF(10, 20));
        pen.addPoint(QPointF(-4, 6));
        pen.setScale(0.5, false);
        QCOMPARE(pen.points(), (QVector<QPointF> { { 5, 10 }, { -2, 3 } }));
    }

    void setTransform_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("keepPosition");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");

        QTest::newRow("scale 1 is no scaling") << 1.0 << false << QPointF(50, 60) << QSizeF(100, 50);
        // The new position is applied first and the scaling follows. A 100 x 50 box moved to (50,
        // 60) has its centre at (100, 85); at 200 x 100 its corner is (100 - 100, 85 - 50) = (0,
        // 35).
        QTest::newRow("about the centre") << 2.0 << false << QPointF(0, 35) << QSizeF(200, 100);
        QTest::newRow("keeping the position") << 2.0 << true << QPointF(50, 60) << QSizeF(200, 100);
    }

    void setTransform()
    {
        QFETCH(double, scale);
        QFETCH(bool, keepPosition);
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        TestModel model;
        model.setPosition(QPointF(10, 10));
        model.setSize(QSizeF(100, 50));
        // The rotation of 30 degrees leaves position and size alone; the expected values are those
        // of moving and scaling only.
        model.setTransform(QPointF(50, 60), 30, scale, keepPosition);
        QCOMPARE(model.rotation(), 30.0);
        QCOMPARE(model.position(), position);
        QCOMPARE(model.size(), size);
        QCOMPARE(model.scale(), scale);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the .moc file
// has to be included after it.
TESSARY_TEST_MAIN(TestShapeModel, QCoreApplication)
#include "tst_shapemodel.moc"
