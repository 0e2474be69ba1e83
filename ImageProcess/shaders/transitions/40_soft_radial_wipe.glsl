// Soft radial wipe: an angular front about the centre turns through 2.5 pi as p goes 0 to 1 (front angle
// (p - 0.5) x 2.5 pi); input 1 on the side it has passed, blended over 1 radian ahead of it.
const float kSoftness = 1.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 d = uv - 0.5;
    float ahead = smoothstep(0.0, kSoftness, atan(d.y, d.x) - (iProgress - 0.5) * PI * 2.5);
    fragColor = mix(texture(iChannel[1], uv), texture(iChannel[0], uv), ahead);
}
