/*
 * Splits a text at its newlines, keeps one character layer per grapheme cluster, and places and
 * animates those layers. The steps share the line list and the flat layer list, which they walk in
 * the same order, so a running index ties each cluster to its layer. Font, colour and stroke are
 * read while the text is set, alignment while the frame is set, and the animation starts from the
 * positions that the frame step left behind.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQEffectLayer.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/FontCatalog.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/TextGraphemes.h"

const QString ZQEffectLayer::kShowAnimationKey = QStringLiteral("fixedShowAnimation");

std::shared_ptr<ZQEffectLayer> ZQEffectLayer::create() {
    return std::shared_ptr<ZQEffectLayer>(new ZQEffectLayer());
}

graphics::Font ZQEffectLayer::font() {
    if (font_.isNull()) font_ = graphics::FontCatalog::systemFont(100);
    return font_;
}

void ZQEffectLayer::setText(const QString& text) {
    text_ = text;
    graphics::TextAttributes look;
    look.font = font();
    // An unset colour is invalid, and the attributes then keep their own default.
    if (textColor_.isValid()) look.color = textColor_;
    attributedText_ = graphics::AttributedText(text, look);
    // The split below only appends, so lines of the previous text must go first.
    stringArray_.clear();
    string2ArrayWithWrap();
    updateLayerArrayCount();
    updateLayerString();
}

void ZQEffectLayer::setFrame(const QRectF& frame) {
    graphics::Layer::setFrame(frame);
    updateLayerBounds();
}

std::shared_ptr<graphics::Layer> ZQEffectLayer::hitTest(const QPointF& /*point*/) {
    return shared_from_this();
}

void ZQEffectLayer::string2ArrayWithWrap() {
    const QString plain = attributedText_.text();
    int start = 0;
    // For "ab", newline, "cd" the loop finds 2, appends the range (0, 2) and restarts at 3; the
    // tail (3, 2) is appended after it. A text without newlines, even an empty one, still gives
    // one line.
    for (int found = int(plain.indexOf(QLatin1Char('\n'))); found >= 0;
         found = int(plain.indexOf(QLatin1Char('\n'), start))) {
        stringArray_.append(attributedText_.substring(start, found - start));
        start = found + 1;
    }
    stringArray_.append(attributedText_.substring(start, int(plain.size()) - start));
}

void ZQEffectLayer::updateLayerArrayCount() {
    qsizetype wanted = 0;
    for (const auto& line : stringArray_) wanted += graphics::TextGraphemes::count(line.text());
    // Existing layers are reused, and only the surplus at the end is hidden and detached before
    // the list shrinks.
    if (wanted < layerMutableArray_.size()) {
        for (qsizetype i = wanted; i < layerMutableArray_.size(); ++i) {
            const auto& surplus = layerMutableArray_[i];
            surplus->setHidden(true);
            surplus->setDuration(0);
            surplus->removeFromSuperlayer();
        }
        layerMutableArray_.resize(wanted);
        return;
    }
    while (layerMutableArray_.size() < wanted) {
        auto character = ZQTextLayer::create();
        character->setMasksToBounds(false);
        character->setStrokeColor(strokeColor_);
        character->setStrokeWidth(strokeWidth_);
        layerMutableArray_.append(character);
        addSublayer(character);
    }
}

void ZQEffectLayer::updateLayerString() {
    qsizetype k = 0;
    for (const auto& line : stringArray_) {
        for (const graphics::TextRange& range : graphics::TextGraphemes::clusters(line.text())) {
            if (k >= layerMutableArray_.size()) return;
            const auto& character = layerMutableArray_[k++];
            // Reused layers still carry the stroke of an earlier text, so it is set again here for
            // old and new layers alike.
            character->setStrokeWidth(strokeWidth_);
            character->setStrokeColor(strokeColor_);
            character->setString(line.substring(range.location, range.length));
        }
    }
}

double ZQEffectLayer::lineBeginX(const graphics::AttributedText& line) const {
    const double B = bounds().width(), lw = line.size().width();
    switch (horizontalAlignment_) {
        case 1:
            return (B - lw) / 2;
        case 2:
            return B - lw;
        default:
            return 0;
    }
}

double ZQEffectLayer::beginY() const {
    const double BH = bounds().height(), th = attributedText_.size().height();
    switch (verticalAlignment_) {
        case 1:
            return (BH - th) / 2;
        case 2:
            return BH - th;
        default:
            return 0;
    }
}

void ZQEffectLayer::updateLayerBounds() {
    // R is a moving cursor: it holds the rectangle of the last placed character, from which the
    // next character and the next line are positioned.
    QRectF R(0, beginY(), 0, 0);
    qsizetype k = 0;
    for (const auto& line : stringArray_) {
        R.moveLeft(lineBeginX(line));
        R.moveTop(R.y() + R.height());
        R.setWidth(0);
        const double lineHeight = line.size().height();
        R.setHeight(line.isEmpty() ? R.height() + lineHeight : lineHeight);
        const int n = int(line.text().size());
        for (const graphics::TextRange& range : graphics::TextGraphemes::clusters(line.text())) {
            if (k >= layerMutableArray_.size()) return;
            const auto& character = layerMutableArray_[k];
            const QSizeF s = character->string().size();
            const double x = R.x() + R.width(), y = R.y() + R.height() - s.height();
            R = QRectF(x, y, s.width(), s.height());
            character->setFrame(R);

            const QString glyph = line.text().mid(range.location, range.length);
            unsigned type = 2;
            if (n == 1)
                type = 0;
            else if (range.location == 0)
                type = 1;
            else if (range.location + range.length == n)
                type = 3;
            // Spaces split a line into words. For "ab cd" on the first line, b starts as 2 and
            // becomes 3 when the space is reached, the space stays 2, c turns into 1 because a
            // space precedes it, and d is 3. Type 2 implies a character further left in the line,
            // so the layer at k - 1 belongs to the same line.
            if (type == 2 && k > 0) {
                const auto& previous = layerMutableArray_[k - 1];
                const bool space = glyph == QLatin1String(" ");
                if (!space && previous->string().text() == QLatin1String(" ")) type = 1;
                if (space && k - 1 > 0) previous->setLocationType(3);
            }
            // Must follow setFrame, because the background is shaped from the character's current
            // frame size.
            character->setLocationType(type);
            ++k;
        }
    }
}

void ZQEffectLayer::startAnimation() {
    for (qsizetype i = 0; i < layerMutableArray_.size(); ++i) {
        const auto& character = layerMutableArray_[i];
        // Clears an earlier run, so starting again does not stack animations.
        character->removeAllAnimations();
        const QPointF p = character->position();
        const double h = character->bounds().height();
        const double d = double(i) * 0.2;
        const QPointF S(p.x(), -60 - h);

        // Hold at S until d, move to p by d + 0.5, then stay: one key time per value.
        const double T = d + 0.7;
        // For i = 2, d is 0.4 and T is 1.1, so the key times are 0, 0.36, 0.82 and 1. The
        // character arrives at 0.9 s, which is also the length of the group.
        auto position = graphics::KeyframeAnimation::create(QStringLiteral("position"));
        position->setValues({S, S, p, p});
        position->setKeyTimes({0.0, d / T, (d + 0.5) / T, 1.0});
        position->setDuration(T);

        auto opacity = graphics::KeyframeAnimation::create(QStringLiteral("opacity"));
        opacity->setValues({0.0, 0.0, 1.0});
        // The fade spans the same half second as the move: for i = 2 it begins at 0.4 / 0.9 = 0.44
        // of its duration.
        opacity->setKeyTimes({0.0, d / (d + 0.5), 1.0});
        opacity->setDuration(d + 0.5);
        opacity->setRemovedOnCompletion(false);
        opacity->setFillMode(graphics::FillMode::Forwards);

        auto group = graphics::AnimationGroup::create();
        group->setAnimations({opacity, position});
        group->setDuration(d + 0.5);
        group->setAutoreverses(false);
        group->setRemovedOnCompletion(false);
        character->addAnimation(group, kShowAnimationKey);
    }
}
