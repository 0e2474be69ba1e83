// Swap: input 0 recedes to the left, shrinking to a third, while input 1 comes forward from the right,
// growing from a third, each with perspective 0.2 along x; input 0 is in front during the first half,
// input 1 after. Below both lie their mirror images; black elsewhere.
const float kReflection = 0.4;
const float kPerspective = 0.2;
const float kDepth = 3.0;

bool inPicture(vec2 q) {
    return all(greaterThan(q, vec2(0.0))) && all(lessThan(q, vec2(1.0)));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    // Input 0 keeps its left edge on x = 0; its far (right) side is the smaller.
    float size = mix(1.0, kDepth, p);
    float u = uv.x * size;
    vec2 from = vec2(u, (uv.y - 0.5) * size / (1.0 - kPerspective * p * u) + 0.5);
    // Input 1 keeps its right edge on x = 1; its far (left) side is the smaller.
    size = mix(1.0, kDepth, 1.0 - p);
    u = 1.0 - (1.0 - uv.x) * size;
    vec2 to = vec2(u, (uv.y - 0.5) * size / (1.0 - kPerspective * (1.0 - p) * (1.0 - u)) + 0.5);

    bool fromShown = inPicture(from);
    bool toShown = inPicture(to);
    if (fromShown && (p < 0.5 || !toShown)) {
        fragColor = texture(iChannel[0], from);
    } else if (toShown) {
        fragColor = texture(iChannel[1], to);
    } else {
        vec4 colour = vec4(0.0, 0.0, 0.0, 1.0);
        vec2 mirror = vec2(from.x, -from.y);
        if (inPicture(mirror)) colour.rgb += kReflection * (1.0 - mirror.y) * texture(iChannel[0], mirror).rgb;
        mirror = vec2(to.x, -to.y);
        if (inPicture(mirror)) colour.rgb += kReflection * (1.0 - mirror.y) * texture(iChannel[1], mirror).rgb;
        fragColor = colour;
    }
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
