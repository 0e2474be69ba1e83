// Windmill: eight 45-degree sectors around the centre, each filled with input 1 from its leading edge while
// the pattern turns at 2 radians per unit of p: a pixel shows input 1 when p exceeds
// mod(its angle + 2p, 3.1415/4). All of the picture is input 1 once p exceeds 3.1415/4.
const float kSector = 3.1415 / 4.0;
const float kSpeed = 2.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float angle = atan(uv.y - 0.5, uv.x - 0.5) + kSpeed * p;
    fragColor = p > mod(angle, kSector) ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
