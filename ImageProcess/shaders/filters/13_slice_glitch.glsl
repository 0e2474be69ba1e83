// Slice glitch: 144 hashed states a second; each shifts one horizontal slice in x (wrapping) and
// samples one colour channel from a small offset; opaque.
float hash(vec2 v) { return fract(sin(dot(v, vec2(12.9898, 4.1414))) * 43758.5453); }

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float state = floor(iTime * 144.0);
    float start = hash(vec2(state, 1.0));
    float height = 0.25 * hash(vec2(state, 2.0));
    float shift = (hash(vec2(state, 3.0)) - 0.5) * 0.05;
    vec2 p = uv;
    if (uv.y >= start && uv.y < start + height) p.x = fract(p.x + shift);
    vec2 offset = (vec2(hash(vec2(state, 5.0)), hash(vec2(state, 6.0))) - 0.5) * (0.1 / 6.0);
    vec3 c = texture(iChannel[0], p).rgb;
    vec3 shifted = texture(iChannel[0], p + offset).rgb;
    float which = hash(vec2(state, 4.0));
    if (which < 1.0 / 3.0)
        c.r = shifted.r;
    else if (which < 2.0 / 3.0)
        c.g = shifted.g;
    else
        c.b = shifted.b;
    fragColor = vec4(c, 1.0);
}
