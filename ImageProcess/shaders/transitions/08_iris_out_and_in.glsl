// Iris out and in: a centred circle of radius sqrt(8) x |p - 0.5| shows input 0 in the first half and
// input 1 in the second, dark grey outside; it closes to a point at half time and opens again.
const vec4 kGrey = vec4(0.1, 0.1, 0.1, 1.0);

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float radius = sqrt(8.0) * abs(p - 0.5);
    vec4 picture = p < 0.5 ? texture(iChannel[0], uv) : texture(iChannel[1], uv);
    fragColor = distance(uv, vec2(0.5)) <= radius ? picture : kGrey;
}
