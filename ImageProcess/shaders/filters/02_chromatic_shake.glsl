// Chromatic shake: red and blue drift apart in x by a shaking amount a, and the colour darkens by a / 2.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float t = iTime;
    float w = 0.5 * (1.0 + sin(6.0 * t)) * (1.0 + 0.5 * sin(16.0 * t)) * (1.0 + 0.5 * sin(19.0 * t)) *
              (1.0 + 0.5 * sin(27.0 * t));
    float a = 0.05 * w * w * w;
    vec4 c = texture(iChannel[0], uv);
    float r = texture(iChannel[0], vec2(uv.x + a, uv.y)).r;
    float b = texture(iChannel[0], vec2(uv.x - a, uv.y)).b;
    fragColor = vec4(vec3(r, c.g, b) * (1.0 - 0.5 * a), c.a);
}
