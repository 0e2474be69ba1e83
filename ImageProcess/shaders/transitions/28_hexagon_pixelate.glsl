// Hexagon pixelate: the picture breaks into hexagon cells whose size rises to the middle of the time and
// falls again (2 x min(p, 1 - p) in 50 steps, about 20 cells across at the largest); each cell shows the
// colour at its centre; linear cross-fade.
const float kSteps = 50.0;
const float kAcross = 20.0;

// Centre of the pointy-top hexagon of circumradius `size` holding `point` (both in width units).
vec2 hexagonCentre(vec2 point, float size) {
    float q = (sqrt(3.0) / 3.0 * point.x - point.y / 3.0) / size;
    float r = (2.0 / 3.0 * point.y) / size;
    vec3 cube = vec3(q, r, -q - r);
    vec3 rounded = floor(cube + 0.5);
    vec3 error = abs(rounded - cube);
    if (error.x > error.y && error.x > error.z)
        rounded.x = -rounded.y - rounded.z;
    else if (error.y > error.z)
        rounded.y = -rounded.x - rounded.z;
    return vec2(sqrt(3.0) * (rounded.x + rounded.y / 2.0), 1.5 * rounded.y) * size;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float d = ceil(2.0 * min(p, 1.0 - p) * kSteps) / kSteps;
    vec2 lookup = uv;
    if (d > 0.0) {
        // Width units keep the cells regular whatever the aspect.
        vec2 toWidth = vec2(1.0, 1.0 / iAspect);
        lookup = hexagonCentre((uv - 0.5) * toWidth, d / (kAcross * sqrt(3.0))) / toWidth + 0.5;
    }
    fragColor = mix(texture(iChannel[0], lookup), texture(iChannel[1], lookup), p);
}
