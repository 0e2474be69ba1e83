// Heart: a heart, (x^2 + y^2 - 0.3)^3 <= x^2 y^3 in coordinates scaled by 1.6 x p about (0.5, 0.4),
// grows with p and shows input 1.
const vec2 kCentre = vec2(0.5, 0.4);

bool inHeart(vec2 uv, float size) {
    if (size <= 0.0) return false;
    vec2 o = (uv - kCentre) / (1.6 * size);
    float a = dot(o, o) - 0.3;
    return a * a * a <= o.x * o.x * o.y * o.y * o.y;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    fragColor = inHeart(uv, iProgress) ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
