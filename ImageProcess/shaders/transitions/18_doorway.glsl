// Doorway: input 0 opens as two doors from the vertical centre line (a gap of width p, each half sliding
// outward by p/2 and growing toward the gap) while input 1 comes forward from a third of its size; below
// input 1 lies its mirror image; black elsewhere.
const float kReflection = 0.4;
const float kPerspective = 0.4;
const float kDepth = 3.0;

bool inPicture(vec2 q) {
    return all(greaterThan(q, vec2(0.0))) && all(lessThan(q, vec2(1.0)));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;

    float slit = 2.0 * abs(uv.x - 0.5) - p;  // > 0 on a door
    if (slit > 0.0) {
        vec2 door = vec2(uv.x + (uv.x > 0.5 ? -0.5 : 0.5) * p, uv.y);
        float d = 1.0 / (1.0 + kPerspective * p * (1.0 - slit));
        door.y = d * (door.y - d / 2.0) + d / 2.0;
        if (inPicture(door)) {
            fragColor = texture(iChannel[0], door);
            return;
        }
    }
    vec2 to = (uv - 0.5) * mix(1.0, kDepth, 1.0 - p) + 0.5;
    if (inPicture(to)) {
        fragColor = texture(iChannel[1], to);
        return;
    }
    vec4 colour = vec4(0.0, 0.0, 0.0, 1.0);
    vec2 mirror = vec2(to.x, -to.y);
    if (inPicture(mirror)) colour.rgb += kReflection * (1.0 - mirror.y) * texture(iChannel[1], mirror).rgb;
    fragColor = colour;
}
