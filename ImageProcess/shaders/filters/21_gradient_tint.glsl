// Gradient tint: full saturation, the largest channel as value and the hue 30 + 90 x (1 - y) degrees;
// red and blue are then exchanged.
vec3 hsv2rgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 c = texture(iChannel[0], uv);
    float value = max(max(c.r, c.g), c.b);
    float hue = (30.0 + 90.0 * (1.0 - uv.y)) / 360.0;
    fragColor = vec4(hsv2rgb(vec3(hue, 1.0, value)).bgr, c.a);
}
