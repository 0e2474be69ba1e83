// Spin zoom: the picture turns once about the centre while it is magnified up to 8 times at half time and
// back; where the turned lookup leaves the picture, dark grey; linear cross-fade.
const float kMagnification = 8.0;
const vec4 kGrey = vec4(0.15, 0.15, 0.15, 1.0);

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float a = 2.0 * PI * p;
    vec2 d = mat2(cos(a), sin(a), -sin(a), cos(a)) * (uv - 0.5);
    vec2 lookup = 0.5 + d / mix(kMagnification, 1.0, 2.0 * abs(p - 0.5));
    if (any(lessThan(lookup, vec2(0.0))) || any(greaterThan(lookup, vec2(1.0)))) {
        fragColor = kGrey;
        return;
    }
    fragColor = mix(texture(iChannel[0], lookup), texture(iChannel[1], lookup), p);
}
