// Spin flash: in the first half input 0 turns about the centre by up to 6 degrees, zooms in to 1.2 and
// brightens by up to 1 in every channel; in the second half input 1 turns back from -6 degrees, zooms out
// from 1.2 and the added brightness falls back to 0. Turns keep the aspect.
const float kDegrees = 6.0;
const float kZoom = 1.2;

// Lookup of a picture turned by `degrees` about the centre and magnified by `zoom`.
vec2 turned(vec2 uv, float degrees, float zoom) {
    vec2 scale = vec2(iAspect, 1.0);
    float a = -radians(degrees);
    vec2 d = mat2(cos(a), sin(a), -sin(a), cos(a)) * ((uv - 0.5) * scale) / zoom;
    return d / scale + 0.5;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    if (p < 0.5) {
        float t = 2.0 * p;
        fragColor = texture(iChannel[0], turned(uv, kDegrees * t, mix(1.0, kZoom, t))) + vec4(t);
    } else {
        float t = 2.0 * p - 1.0;
        fragColor = texture(iChannel[1], turned(uv, -kDegrees * (1.0 - t), mix(kZoom, 1.0, t))) + vec4(1.0 - t);
    }
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
