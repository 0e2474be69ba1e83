// Random squares: a 10 x 10 grid; each square turns to input 1 at its own hashed moment, soft over 0.5 of
// the progress.
const vec2 kGrid = vec2(10.0);
const float kSoftness = 0.5;

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float moment = hash(floor(kGrid * uv));
    float weight = 1.0 - smoothstep(-kSoftness, 0.0, moment - iProgress * (1.0 + kSoftness));
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), weight);
}
