// The per-character effect text layer, its character layers and the layer views.
#include "StackItemsTestSupport.h"

#include "Veltrane/Utils/Custom/LayerView/ZQEffectLayer.h"
#include "Veltrane/Utils/Custom/LayerView/ZQTextLayerView.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/FontCatalog.h"

#include <QRegularExpression>

namespace {

// The frame is set after the text, so the positions the tests read must come from a layout that
// follows the new size, not just from the one made when the text changed.
std::shared_ptr<ZQEffectLayer> effectWith(const QString& text, QRectF frame = {0, 0, 200, 100}) {
    auto layer = ZQEffectLayer::create();
    layer->setFont(graphics::FontCatalog::systemFont(20));
    layer->setTextColor(Qt::white);
    layer->setText(text);
    layer->setFrame(frame);
    return layer;
}

TEST(EffectLayer, OneCharacterLayerPerComposedCharacterLineByLine) {
    auto layer = effectWith("ab\ncd");
    // The line feed separates lines but gets no layer of its own: the five characters of "ab\ncd"
    // become two lines and four character layers.
    EXPECT_EQ(layer->stringArray().size(), 2);
    ASSERT_EQ(layer->layerMutableArray().size(), 4);
    EXPECT_EQ(layer->sublayers().size(), 4);
    // Centred: each line starts at (200 − its width) / 2, its characters following without gaps.
    const auto& chars = layer->layerMutableArray();
    EXPECT_NEAR(chars[0]->frame().x(), (200 - layer->stringArray()[0].size().width()) / 2, 1e-9);
    EXPECT_NEAR(chars[1]->frame().x(), chars[0]->frame().right(), 1e-9);
    EXPECT_NEAR(chars[2]->frame().x(), (200 - layer->stringArray()[1].size().width()) / 2, 1e-9);
    EXPECT_GT(chars[2]->frame().y(), chars[0]->frame().y());
    EXPECT_EQ(chars[3]->string().text(), "d");
}

TEST(EffectLayer, AShorterTextDropsTheSurplusCharacterLayers) {
    auto layer = effectWith("abc");
    // The extra reference keeps the dropped character layer alive, so its state can still be read
    // after the effect layer has let go of it.
    const auto surplus = layer->layerMutableArray()[2];
    layer->setText("x");
    EXPECT_EQ(layer->layerMutableArray().size(), 1);
    EXPECT_EQ(layer->sublayers().size(), 1);
    EXPECT_FALSE(surplus->superlayer());
    EXPECT_EQ(surplus->duration(), 0.0);
    // A dropped character is detached, given no length and hidden by its real flag, so somebody
    // still holding it cannot make it show by accident.
    EXPECT_TRUE(surplus->isHidden());
}

TEST(EffectLayer, ATrailingLineFeedGivesAnEmptyLastLineWithoutACharacter) {
    auto layer = effectWith("ab\n");
    EXPECT_EQ(layer->stringArray().size(), 2);
    EXPECT_TRUE(layer->stringArray()[1].isEmpty());
    EXPECT_EQ(layer->layerMutableArray().size(), 2);
}

TEST(EffectLayer, LocationTypesFollowTheWords) {
    const auto types = [](const QString& text) {
        std::vector<unsigned> out;
        const auto layer = effectWith(text);
        for (const auto& c : layer->layerMutableArray()) out.push_back(c->locationType());
        return out;
    };
    EXPECT_EQ(types("a"), std::vector<unsigned>({0}));
    // The types place a character in its word: 0 stands alone, 1 begins a word, 3 ends it, and the
    // space between the words gets 2. Thus "ab cd" reads 1, 3, 2, 1, 3.
    EXPECT_EQ(types("ab cd"), std::vector<unsigned>({1, 3, 2, 1, 3}));
}

TEST(EffectLayer, AlignmentOffsetsAndHitTesting) {
    auto layer = effectWith("ab");
    const auto line = layer->stringArray().first();
    // Value 2 moves the line to the far edge, leaving the free width in front of it. A value
    // without a meaning, such as 7, falls back to offset 0 and not to the centred default.
    layer->setLayerHorizontalAlignment(2);
    EXPECT_NEAR(layer->lineBeginX(line), 200 - line.size().width(), 1e-9);
    layer->setLayerHorizontalAlignment(7);
    EXPECT_EQ(layer->lineBeginX(line), 0);
    layer->setLayerVerticalAlignment(7);
    EXPECT_EQ(layer->beginY(), 0);
    // The vertical rule mirrors the horizontal one, but it works on the height of the whole text,
    // not of one line: 100 minus that height is the space left above.
    layer->setLayerVerticalAlignment(2);
    EXPECT_NEAR(layer->beginY(), 100 - layer->attributedText().size().height(), 1e-9);
    EXPECT_EQ(layer->hitTest(QPointF(5, 5)), layer);
    // The point lies far outside the 200 × 100 frame and still hits. The effect layer answers for
    // itself at both points and never with one of its character layers.
    EXPECT_EQ(layer->hitTest(QPointF(-500, 900)), layer);
}

TEST(EffectLayer, FlyInHoldsThenMovesEachCharacterInTurn) {
    auto layer = effectWith("abc");
    layer->startAnimation();
    const auto& chars = layer->layerMutableArray();
    for (int i = 0; i < 3; ++i) {
        const auto group = std::dynamic_pointer_cast<const graphics::AnimationGroup>(
            chars[i]->animationForKey(ZQEffectLayer::kShowAnimationKey));
        ASSERT_TRUE(group);
        // Each group lasts its waiting time plus the 0.5 s move, with 0.2 s more waiting per
        // character: 0.5, 0.7 and 0.9 s for the three. A later character therefore needs a longer
        // group, not a later begin.
        EXPECT_NEAR(group->duration(), i * 0.2 + 0.5, 1e-9);
    }
    // The third character (delay 0.4 s): still at its start just before 0.4 s, in place at 0.9 s.
    const auto third = chars[2];
    const QPointF p = third->position();
    // The start keeps the character's x and lies above the layer: 60 beyond the top edge plus the
    // character's own height. A character 24 high would start at y = −84.
    const QPointF start(p.x(), -60 - third->bounds().height());
    const auto snapshot = third->snapshot();
    EXPECT_EQ(snapshot->presentation(0.39).position, start);
    EXPECT_LT(snapshot->presentation(0.39).opacity, 0.05);
    // The third character moves from 0.4 s to 0.9 s, so 0.65 s is the middle of its move and the
    // middle of its path.
    const QPointF halfway = snapshot->presentation(0.65).position;
    EXPECT_NEAR(halfway.y(), (start.y() + p.y()) / 2, 1e-6);
    // Linear between the key times: 99.5 % of the way at 0.8975 s.
    EXPECT_NEAR(snapshot->presentation(0.8975).position.y(), start.y() + 0.995 * (p.y() - start.y()), 1e-6);
}

TEST(TextLayer, BackgroundsAreShapedByTheCharactersPlace) {
    struct Case {
        unsigned type;
        QRectF background;
    };
    // The 20 × 30 character gets 15 more above and below, hence 60 high. Sideways it gets 10 only
    // where its word ends: both sides for type 0 (40 wide), left for 1, right for 3, none for 2.
    // Neighbouring backgrounds thus meet without overlapping.
    const Case cases[] = {
        {0, {-10, -15, 40, 60}}, {1, {-10, -15, 30, 60}}, {2, {0, -15, 20, 60}}, {3, {0, -15, 30, 60}}};
    for (const auto& c : cases) {
        auto character = ZQTextLayer::create();
        character->setFrame(QRectF(0, 0, 20, 30));
        character->setLocationType(c.type);
        EXPECT_EQ(character->textLayer()->frame(), c.background) << c.type;
        EXPECT_EQ(character->textLayer()->locationType(), c.type);
    }
    auto odd = ZQTextLayer::create();
    odd->setFrame(QRectF(0, 0, 20, 30));
    const QRectF before = odd->textLayer()->frame();
    // An unknown type is stored and passed on, but the background keeps the shape it had.
    odd->setLocationType(5);
    EXPECT_EQ(odd->textLayer()->frame(), before);
    EXPECT_EQ(odd->textLayer()->locationType(), 5u);
    // Asking again gives the same background layer; a fresh one on each call would pile up
    // sublayers, which the count of one rules out.
    EXPECT_EQ(odd->textLayer(), odd->textLayer());
    EXPECT_EQ(odd->sublayers().size(), 1);
    odd->setStrokeWidth(2);
    EXPECT_EQ(odd->textLayer()->strokeWidth(), 2);
}

TEST(LayerViews, IdentifiersAreDistinctHexDigitsAndTextViewsShowTheDefaults) {
    auto first = ZQLayerView::create();
    auto second = ZQLayerView::create();
    // The identifier is 32 lower-case hex digits with no dashes or braces, so code that splits or
    // compares it must not expect the usual dashed UUID form.
    const QRegularExpression hex("^[0-9a-f]{32}$");
    EXPECT_TRUE(hex.match(first->layerId()).hasMatch()) << first->layerId().toStdString();
    EXPECT_NE(first->layerId(), second->layerId());

    auto view = ZQLayerView::create<ZQTextLayerView>();
    ASSERT_TRUE(view->textLayer());
    ASSERT_TRUE(view->bgLayer());
    EXPECT_EQ(view->textLayer()->string(), "Input text");
    EXPECT_EQ(view->textLayer()->alignmentMode(), "center");
    EXPECT_FALSE(view->bgLayer()->backgroundColor().isValid());
    EXPECT_EQ(view->bgLayer()->frame(), view->textLayer()->frame());
    // The order matters: sublayers are drawn first to last, so the background has to come before
    // the text or it would cover it.
    EXPECT_EQ(view->layer()->sublayers(),
              (QList<std::shared_ptr<graphics::Layer>>{view->bgLayer(), view->textLayer()}));
    EXPECT_EQ(view->layer()->frame(), QRectF(QPointF(0, 0), view->textLayer()->frame().size()));

    view->setText("Hi");
    view->setBgColor(Qt::red);
    EXPECT_EQ(view->textAttributes().value(kTextPerportyName).toString(), "Hi");
    // The dictionaries hold only what was set through the view. The font is missing although the
    // text is shown in a default one, so a reader has to cope with absent keys.
    EXPECT_FALSE(view->textAttributes().contains(kTextPerportyFont));
    EXPECT_EQ(view->backgroundAttributes().value(kBgPerportyColor).value<QColor>(), QColor(Qt::red));
}

}  // namespace
