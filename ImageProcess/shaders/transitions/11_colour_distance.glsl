// Colour distance: a pixel switches to input 1 once the RGBA distance between the inputs there is at most
// p; the whole picture also fades to input 1 with weight p^5.
const float kPower = 5.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec4 from = texture(iChannel[0], uv);
    vec4 to = texture(iChannel[1], uv);
    vec4 switched = distance(from, to) <= p ? to : from;
    fragColor = mix(switched, to, pow(p, kPower));
}
