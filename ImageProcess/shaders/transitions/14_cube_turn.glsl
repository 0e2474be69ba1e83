// Cube turn: the inputs are two faces of a cube turning about a vertical axis. Input 0 is squeezed into
// [p, 1] with its far edge (x = 1) shrinking to 1 - 0.3 p in height; input 1 fills [0, p] with its far
// edge (x = 0) growing from 0.7 to full height. The view backs off by up to 0.3 at half time; below the
// faces lie their mirror images; black elsewhere.
const float kReflection = 0.4;
const float kGap = 0.03;  // between a face and its mirror image

bool inPicture(vec2 q) {
    return all(greaterThan(q, vec2(0.0))) && all(lessThan(q, vec2(1.0)));
}

// Lookup into a face spanning [left, right] in x whose height runs linearly from hLeft to hRight.
vec2 faceLookup(vec2 q, float left, float right, float hLeft, float hRight) {
    float u = (q.x - left) / (right - left);
    return vec2(u, (q.y - 0.5) / mix(hLeft, hRight, u) + 0.5);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float back = 0.6 * (0.5 - abs(0.5 - p));
    vec2 q = (uv - 0.5) * (1.0 + back) + 0.5;

    vec2 from = vec2(-1.0);
    vec2 to = vec2(-1.0);
    if (p < 1.0) from = faceLookup(q, p, 1.0, 1.0, 1.0 - 0.3 * p);
    if (p > 0.0) to = faceLookup(q, 0.0, p, 0.7 + 0.3 * p * p, 1.0);
    if (inPicture(from)) {
        fragColor = texture(iChannel[0], from);
        return;
    }
    if (inPicture(to)) {
        fragColor = texture(iChannel[1], to);
        return;
    }
    // Mirror images on the -y side, fading with the distance from the face.
    vec4 colour = vec4(0.0, 0.0, 0.0, 1.0);
    vec2 mirror = vec2(from.x, -from.y - kGap);
    if (inPicture(mirror)) colour.rgb += kReflection * (1.0 - mirror.y) * texture(iChannel[0], mirror).rgb;
    mirror = vec2(to.x, -to.y - kGap);
    if (inPicture(mirror)) colour.rgb += kReflection * (1.0 - mirror.y) * texture(iChannel[1], mirror).rgb;
    fragColor = colour;
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
